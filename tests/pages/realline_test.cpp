// The port and firmware pages on the real serial code: our own terminal port on a pseudo-terminal served by
// the hcsim program, linked as ports/COM1 in the program folder where the port list finds it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "engine/identification.h"
#include "engine/link.h"
#include "engine/programstate.h"
#include "pages/window/step2.h"
#include "pages/window/step3.h"
#include "pagesfixture.h"
#include "platform/forwardingport.h"
#include "platform/portmap.h"
#include "platform/qt/qthost.h"
#include "platform/qt/qtserialport.h"
#include "platform/qt/serialportlist.h"
#include "support/hcsimprocess.h"
#include "support/scriptedprompter.h"
#include "wizard/window/wizardwindow.h"

namespace {

// The real port, with COM names mapped from the given folder instead of the program's own.
class FolderPort : public ForwardingPort {
 public:
  explicit FolderPort(std::string folder) : ForwardingPort(m_port), m_folder(std::move(folder)) {}
  void setPortName(const std::string& name) override { m_port.setPortName(devicePathFor(name, m_folder)); }

 private:
  std::string m_folder;
  QtSerialPort m_port;
};

class RealLinePages : public ::testing::Test, public FrameStub {
 protected:
  void SetUp() override {
    image = hcsim.makeImage("1A2B");
    ASSERT_FALSE(image.empty());
    ASSERT_TRUE(hcsim.start({"--image", image}));
    state.versions.gVersions = {{"", "Alt-Az", "1A2B", 2, 5}};
    link.setInstructionsWindow([this] { ++instructionsShown; });

    wizard().SetClientHandle(this);
    wizard().AddPage(std::make_unique<PlaceholderPage>(*this), "One");
    auto ports = [this] {
      std::vector<PortListEntry> entries;
      for (const SerialPortEntry& port : listSerialPorts(hcsim.folder()))
        entries.push_back({port.name, port.text});
      return entries;
    };
    auto portPage = std::make_unique<Step2>(*this, state, ports);
    step2 = portPage.get();
    wizard().AddPage(std::move(portPage), "Two");
    auto firmwarePage =
        std::make_unique<Step3>(*this, state, prompter, Step3::WebUpdateWindow(), hcsim.folder());
    step3 = firmwarePage.get();
    wizard().AddPage(std::move(firmwarePage), "Three");
    wizard().AddPage(std::make_unique<PlaceholderPage>(*this), "Four");
    wizard().Start();
  }

  WizardWindow& frame() override { return window; }

  HcsimProcess hcsim{"pages"};
  std::string image;
  QtHost host;
  FolderPort port{hcsim.folder()};
  ScriptedPrompter prompter{"Pylorn"};
  HandControlLink link{port, host};
  ProgramState state{link, prompter};
  int instructionsShown = 0;
  Step2* step2 = nullptr;
  Step3* step3 = nullptr;
  WizardWindow window;
};

TEST_F(RealLinePages, FromThePortListToTheProgramPage) {
  next();
  QComboBox* list = step2->cboComPort();
  ASSERT_GE(list->count(), 2) << "None and the simulated hand control (and what this machine has)";
  EXPECT_TRUE(list->itemText(1).startsWith(QStringLiteral("COM1  /dev/pts/")));
  list->setCurrentIndex(1);
  next();
  ASSERT_EQ(wizard().CurrentStep(), 3);
  EXPECT_EQ(state.settings.gComPort, "COM1");
  EXPECT_EQ(state.hc.gHCType, "Alt-Az");
  EXPECT_EQ(state.hc.gHCCsum, "1A2B");

  EXPECT_EQ(step3->lstFirmware()->currentItem()->text(), QStringLiteral("sample-1A2B.bin"));
  next();
  EXPECT_EQ(wizard().CurrentStep(), 4);
  EXPECT_TRUE(prompter.prompts().empty());
  EXPECT_EQ(instructionsShown, 0);
  EXPECT_EQ(LookupFileVersion(state.FirmwareImage, state.versions).csum, "1A2B");

  back();
  back();
  EXPECT_EQ(wizard().CurrentStep(), 2);
  back();
  EXPECT_FALSE(link.isOpen());
  hcsim.stop();
  EXPECT_EQ(hcsim.loggedCommands(),
            (std::vector<std::string>{"@@100XXXXXX", "@@3XXXXXXXX", "@@100XXXXXX", "@@100XXXXXX"}));
}

// The adapter pulled out and plugged back in (another hand control on it) while the firmware
// page is shown: Refresh Status and Next open the port again and talk to the new hand control,
// without the programming-mode instructions and without a trip back to the port page.
TEST_F(RealLinePages, AReplugOnTheFirmwarePageOpensThePortAgain) {
  state.versions.gVersions.push_back({"", "Alt-Az", "3C4D", 2, 10});
  const std::string newImage = hcsim.makeImage("3C4D");
  for (const char* button : {"Refresh Status", "Next"}) {
    SCOPED_TRACE(button);
    next();
    step2->cboComPort()->setCurrentIndex(1);
    next();
    ASSERT_EQ(wizard().CurrentStep(), 3);

    hcsim.stop();
    ASSERT_TRUE(hcsim.start({"--image", newImage}));
    if (std::string(button) == "Next") {
      next();
      EXPECT_EQ(wizard().CurrentStep(), 4);
      back();
    } else {
      step3->cmdRefresh()->click();
    }
    const std::string status = step3->txtStatus()->toPlainText().toStdString();
    EXPECT_NE(status.find("Hand Control\nVersion: 2.10\nType: Alt-Az"), std::string::npos) << status;
    EXPECT_EQ(instructionsShown, 0);
    EXPECT_TRUE(prompter.prompts().empty()) << prompter.texts().front();

    back();
    back();
    hcsim.stop();
    ASSERT_TRUE(hcsim.start({"--image", image}));
  }
}

// Pulled out and not plugged back in: the port is named, never the programming mode.
TEST_F(RealLinePages, AnUnpluggedAdapterIsNamedNotTheProgrammingMode) {
  next();
  step2->cboComPort()->setCurrentIndex(1);
  next();
  ASSERT_EQ(wizard().CurrentStep(), 3);
  hcsim.stop();
  // The name stays, its device has gone (without the link COM1 would mean /dev/ttyS0 here).
  std::filesystem::create_symlink(hcsim.path("ttyUSB-gone"), hcsim.port());
  step3->cmdRefresh()->click();
  EXPECT_NE(step3->txtStatus()->toPlainText().toStdString().find("No answer from the hand control."),
            std::string::npos);
  next();
  EXPECT_EQ(wizard().CurrentStep(), 3);
  EXPECT_EQ(instructionsShown, 0);
  ASSERT_EQ(prompter.prompts().size(), 2u);
  for (const std::string& text : prompter.texts())
    EXPECT_EQ(text.rfind("Error Opening COM Port\r\n\r\n", 0), 0u) << text;
}

}  // namespace
