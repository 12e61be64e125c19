#include "pages/window/step2.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include "engine/commport.h"
#include "engine/link.h"
#include "engine/programstate.h"
#include "pages/window/pagelook.h"
#include "platform/qt/serialportlist.h"
#include "platform/window/qttext.h"
#include "wizard/wizard.h"

std::vector<PortListEntry> systemSerialPorts() {
  std::vector<PortListEntry> ports;
  for (const SerialPortEntry& port : listSerialPorts()) ports.push_back({port.name, port.text});
  return ports;
}

Step2::Step2(IWizardController& controller, ProgramState& state, PortLister ports)
    : WizardPageWidget(controller), m_state(state), m_lister(std::move(ports)) {
  makeGreyPage(*this, 4485, 2730);
  m_heading = makeWhiteLabel(this, twipsRect(180, 150, 4125, 255));
  m_heading->setText(QString::fromLatin1(kHeading));
  QFont bold = m_heading->font();
  bold.setBold(true);
  m_heading->setFont(bold);

  m_ports = new QComboBox(this);
  m_ports->setGeometry(twipsRect(180, 450, 4125, 330));
  m_ports->setEditable(false);
  m_ports->setAccessibleName(QStringLiteral("Serial port"));
  m_ports->setAccessibleDescription(QStringLiteral("The port the hand control is connected to, or None"));
  m_heading->setBuddy(m_ports);

  m_instructions = makeWhiteLabel(this, twipsRect(180, 900, 4125, 1740));
  m_instructions->setWordWrap(true);

  // An adapter plugged in or pulled out while the page is shown appears or goes within 2 s.
  m_hotPlug = new QTimer(this);
  m_hotPlug->setInterval(kHotPlugIntervalMs);
  connect(m_hotPlug, &QTimer::timeout, this, &Step2::refreshPortList);
}

void Step2::Form_Load() {
  m_instructions->setText(shownText(kInstructions));
  fitTextToLabel(m_instructions);
}

void Step2::BeforePageShow(CWizard&, int currentStep) {
  // Coming back from the firmware page keeps the list as the user left it.
  if (currentStep == 1) fillPortList();
  m_hotPlug->start();
}

void Step2::fillPortList() { showPortList(m_state.settings.gComPort); }

void Step2::showPortList(const std::string& selected) {
  const PortList list = buildPortList(m_lister ? m_lister() : std::vector<PortListEntry>{}, selected);
  QStringList texts;
  for (const PortListEntry& entry : list.entries) texts << fileNameText(entry.text);
  if (texts == shownTexts() && m_ports->currentIndex() == list.selected) return;
  m_ports->clear();
  for (const PortListEntry& entry : list.entries) {
    m_ports->addItem(fileNameText(entry.text), QString::fromLatin1(entry.name.c_str()));
  }
  m_ports->setCurrentIndex(list.selected);
}

QStringList Step2::shownTexts() const {
  QStringList texts;
  for (int i = 0; i < m_ports->count(); ++i) texts << m_ports->itemText(i);
  return texts;
}

void Step2::refreshPortList() {
  // Not while a step runs, nor while the user has the list open.
  if (!isVisible() || controller().WizardHandle().Busy() || m_ports->view()->isVisible()) return;
  const int index = m_ports->currentIndex();
  const std::string current = index > 0 ? m_ports->itemData(index).toString().toStdString() : std::string();
  showPortList(current);
}

void Step2::BeforePageHide(CWizard& wizard, int nextStep, bool& cancel) {
  m_hotPlug->stop();
  if (nextStep == wizard.CurrentStep() + 1) {
    leaveForward(wizard, cancel);
  } else if (!m_state.settings.gComPort.empty()) {
    CloseCommPort(m_state);
  }
  // A refused step keeps the page shown, and the list goes on following the adapters.
  if (cancel) m_hotPlug->start();
}

void Step2::leaveForward(CWizard& wizard, bool& cancel) {
  const int index = m_ports->currentIndex();
  if (index < 1) {
    // A port opened before stays nobody's: other programs would find it busy until we end.
    CloseCommPort(m_state);
    m_state.settings.gComPort.clear();
    return;
  }
  m_state.settings.gComPort = latin1String(m_ports->itemData(index).toString());
  wizard.SetFrozen(true);
  const bool opened = openAndIdentify(m_state);
  wizard.SetFrozen(false);
  if (!opened) {
    // The user may now pick another port, start the programming mode, or choose None.
    cancel = true;
    m_state.link->host().processEvents();
  }
}
