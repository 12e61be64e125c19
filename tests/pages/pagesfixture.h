#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "engine/link.h"
#include "engine/programstate.h"
#include "framestub.h"
#include "pages/window/step2.h"
#include "pages/window/step3.h"
#include "support/scriptedprompter.h"
#include "support/virtualhost.h"
#include "tools/hcsim/sampleimage.h"
#include "tools/hcsim/simulatedhandcontrol.h"
#include "wizard/window/wizardwindow.h"
#include "wizard/wizard.h"

// The real frame window with the real port and firmware pages between two placeholders, talking
// to a simulated hand control on a virtual clock, prompting through a scripted prompter, and
// listing firmware from a temporary program folder. The hand control has 1A2B installed, which
// the version table knows as "Alt-Az" 2.05; the table also knows 3C4D as "Alt-Az" 2.10.
class PagesFixture : public ::testing::Test, public FrameStub {
 protected:
  PagesFixture() {
    state.versions.gVersions = {{"", "Alt-Az", "1A2B", 2, 5}, {"", "Alt-Az", "3C4D", 2, 10}};
    link.setInstructionsWindow([this] {
      ++instructionsShown;
      frozenDuringInstructions = wizard().Frozen();
    });
    installInHandControl(0x1A2B);
  }

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    wizard().SetClientHandle(this);
    wizard().AddPage(std::make_unique<PlaceholderPage>(*this), "One");
    auto port = std::make_unique<Step2>(*this, state, [this] { return systemPorts ? systemPorts() : ports; });
    step2 = port.get();
    wizard().AddPage(std::move(port), "Two");
    auto firmware = std::make_unique<Step3>(
        *this, state, prompter, [this] { return webUpdate ? webUpdate() : std::string(); }, path(""));
    step3 = firmware.get();
    wizard().AddPage(std::move(firmware), "Three");
    wizard().AddPage(std::make_unique<PlaceholderPage>(*this), "Four");
    wizard().Start();
  }

  WizardWindow& frame() override { return window; }

  // Verbs.
  bool navigationEnabled() {
    return window.buttonWidget(WizardButton::StepFwd)->isEnabled() &&
           window.buttonWidget(WizardButton::StepBack)->isEnabled() && !wizard().Frozen();
  }

  // Presses and releases `key` on `widget`, as the user would.
  static void typeKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
  }

  // Picks the port list entry whose name is `name` ("None" for none).
  void choosePort(const std::string& name) {
    QComboBox* list = step2->cboComPort();
    const int index = name == "None" ? 0 : list->findData(QString::fromStdString(name));
    ASSERT_GE(index, 0) << name << " is not listed";
    list->setCurrentIndex(index);
  }
  // From the welcome page through the port page with `port` chosen, onto the firmware page.
  void enterFirmwarePage(const std::string& port = "COM3") {
    next();
    choosePort(port);
    next();
    ASSERT_EQ(step(), 3);
  }

  std::string path(const std::string& name) const { return folder.path().toStdString() + "/" + name; }
  void writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // A valid 1 MB firmware file whose release is `csum`.
  void writeFirmware(const std::string& name, uint16_t csum, unsigned seed = 1) const {
    const std::vector<uint8_t> image = makeSampleImage(csum, seed);
    writeFile(name, std::string(image.begin(), image.end()));
  }
  void installInHandControl(uint16_t csum) {
    sim.setFlashAt(0xFFFE, static_cast<uint8_t>(csum & 0xFF));
    sim.setFlashAt(0xFFFF, static_cast<uint8_t>(csum >> 8));
  }

  // The commands the simulated hand control received, in order.
  std::vector<std::string> commands() const {
    std::vector<std::string> texts;
    for (const CommandRecord& record : sim.log()) texts.push_back(record.text);
    return texts;
  }

  static std::string text(QPlainTextEdit* box) { return box->toPlainText().toStdString(); }
  // `report` (CR LF lines) as a text box shows it.
  static std::string shown(std::string report) {
    for (size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at)) {
      report.erase(at, 1);
    }
    return report;
  }

  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (int i = 0; i < step3->lstFirmware()->count(); ++i) {
      names.push_back(step3->lstFirmware()->item(i)->text().toStdString());
    }
    return names;
  }
  std::string selectedFirmware() const {
    const QList<QListWidgetItem*> items = step3->lstFirmware()->selectedItems();
    return items.isEmpty() ? std::string() : items.first()->text().toStdString();
  }

  QTemporaryDir folder;
  VirtualHost host;
  SimulatedHandControl sim{host};
  ScriptedPrompter prompter{"Pylorn"};
  HandControlLink link{sim, host};
  ProgramState state{link, prompter};
  // When set, the page lists the ports this returns instead of `ports`.
  std::function<std::vector<PortListEntry>()> systemPorts;
  std::vector<PortListEntry> ports = {{"COM1", "COM1  (/dev/ttyS0)"},
                                      {"COM3", "COM3  (/dev/ttyUSB0, Cable)"}};
  std::function<std::string()> webUpdate;
  int instructionsShown = 0;
  bool frozenDuringInstructions = false;
  Step2* step2 = nullptr;
  Step3* step3 = nullptr;
  // Last, so the pages go before the state they point at.
  WizardWindow window;
};
