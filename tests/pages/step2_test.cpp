// The port page: which ports it offers and selects, and what leaving it does to the serial line.
#include "pages/window/step2.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <filesystem>

#include "pagesfixture.h"
#include "platform/qt/serialportlist.h"

namespace {

// Each row gives the ports found, the saved setting, the expected names in order with None always
// first, and the index that should be selected. For example, saved "com3" against COM1 and COM3
// selects index 2, because None holds 0 and the match ignores case. COM0, COM03 and ttyS0 are
// dropped. A saved name that is only a prefix of a listed one, COM1 against COM13, selects None.
TEST(PortList, OffersNoneAndTheFirstSixteenPortsThatExist) {
  struct Row {
    const char* name;
    std::vector<PortListEntry> existing;
    std::string saved;
    std::vector<std::string> names;
    int selected;
  };
  const std::vector<Row> rows = {
      {"no port at all", {}, "COM3", {"None"}, 0},
      {"nothing saved", {{"COM2", ""}, {"COM1", ""}}, "", {"None", "COM1", "COM2"}, 0},
      {"saved port in lower case", {{"COM1", ""}, {"COM3", ""}}, "com3", {"None", "COM1", "COM3"}, 2},
      {"saved port gone", {{"COM1", ""}}, "COM3", {"None", "COM1"}, 0},
      {"names beyond COM16 are offered, stray names never",
       {{"COM17", ""}, {"COM16", ""}, {"COM0", ""}, {"ttyS0", ""}, {"COM03", ""}},
       "COM17",
       {"None", "COM16", "COM17"},
       2},
      {"COM1 does not match COM13", {{"COM13", ""}}, "COM1", {"None", "COM13"}, 0},
      {"numeric order, not text order",
       {{"COM10", ""}, {"COM9", ""}, {"COM2", ""}},
       "COM10",
       {"None", "COM2", "COM9", "COM10"},
       3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The ports go in unsorted and come out ordered by their number, so COM9 precedes COM10, which
    // text order would reverse.
    const PortList list = buildPortList(row.existing, row.saved);
    std::vector<std::string> names;
    for (const PortListEntry& entry : list.entries) names.push_back(entry.name);
    EXPECT_EQ(names, row.names);
    EXPECT_EQ(list.selected, row.selected);
  }
}

// The shown text is the entry's description when it has one, falling back to the bare name.
// Selection still matches on the name, so COM5 lands at index 1 behind None.
TEST(PortList, ShowsTheDeviceButKeepsTheName) {
  const PortList list =
      buildPortList({{"COM5", "COM5  /dev/ttyUSB0  FT232R USB UART (FTDI)"}, {"COM6", ""}}, "COM5");
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.entries[0].text, "None");
  EXPECT_EQ(list.entries[1].name, "COM5");
  EXPECT_EQ(list.entries[1].text, "COM5  /dev/ttyUSB0  FT232R USB UART (FTDI)");
  EXPECT_EQ(list.entries[2].text, "COM6") << "a port without a description shows its name";
  EXPECT_EQ(list.selected, 1);
}

using PortPage = PagesFixture;

// The fixture offers two ports, so the list holds None plus both of them, and None is selected
// because nothing is saved.
TEST_F(PortPage, ShowsItsTextsAndTheList) {
  next();
  ASSERT_EQ(step(), 2);
  EXPECT_EQ(step2->Label1()->text(), QStringLiteral("Choose a COM port"));
  EXPECT_EQ(
      step2->Label2()->text(),
      QStringLiteral("Make sure you choose the COM port that is attached to the bottom of your Hand Control "
                     "and that you are using the proper serial cable.  The telescope mount should also be "
                     "powered On.\n\nNote: Choose None if you are not connected to a Hand Control right now "
                     "but would like to check for Web Updates on the Next screen."));
  EXPECT_EQ(step2->size(), QSize(299, 182));
  // heightForWidth gives the height the wrapped instructions need at the label's current width. It
  // must not exceed the height the label actually has.
  EXPECT_LE(step2->Label2()->heightForWidth(step2->Label2()->width()), step2->Label2()->height())
      << "the instructions fit their label";
  QComboBox* list = step2->cboComPort();
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(0), QStringLiteral("None"));
  EXPECT_EQ(list->itemText(2), QStringLiteral("COM3  (/dev/ttyUSB0, Cable)"));
  EXPECT_EQ(list->currentIndex(), 0);
}

TEST_F(PortPage, SavedPortInLowerCaseIsSelectedAndSavedByItsName) {
  // The setting is stored in lower case. After Next it is rewritten with the listed name, and the
  // simulated port is opened under that name.
  state.settings.gComPort = "com3";
  next();
  EXPECT_EQ(step2->cboComPort()->currentIndex(), 2);
  next();
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(state.settings.gComPort, "COM3") << "the name, not the shown text";
  EXPECT_EQ(sim.portName(), "COM3");
}

// Choosing None clears the saved port and moves on without opening the line, sending anything or
// prompting.
TEST_F(PortPage, NoneMovesOnWithoutSerialTraffic) {
  state.settings.gComPort = "COM1";
  next();
  choosePort("None");
  next();
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(state.settings.gComPort, "");
  EXPECT_EQ(sim.openCount(), 0);
  EXPECT_TRUE(sim.sent().empty());
  EXPECT_TRUE(prompter.prompts().empty());
}

// Next opens the line at 19200 baud, no parity, 8 data bits and 1 stop bit. It then sends the
// three commands in this order and stores the type and minor version from the replies.
TEST_F(PortPage, NextOpensPingsAndIdentifies) {
  next();
  choosePort("COM3");
  next();
  EXPECT_EQ(step(), 3);
  EXPECT_TRUE(sim.isOpen());
  EXPECT_EQ(sim.settings(), (LineSettings{19200, 'N', 8, 1}));
  EXPECT_EQ(commands(), (std::vector<std::string>{"@@100XXXXXX", "@@3XXXXXXXX", "@@100XXXXXX"}));
  EXPECT_EQ(state.hc.gHCType, "Alt-Az");
  EXPECT_EQ(state.hc.gHCMinor, 5);
  EXPECT_TRUE(navigationEnabled());
}

TEST_F(PortPage, PortThatFailsToOpenKeepsThePage) {
  // failOpen makes each open fail as busy. The prompter callback records whether the frame was
  // frozen at the moment the message appeared.
  sim.failOpen(SerialOpenError::Busy);
  bool frozenWhileShown = false;
  prompter.onShow([&](const Prompt&) { frozenWhileShown = wizard().Frozen(); });
  next();
  choosePort("COM1");
  next();
  EXPECT_EQ(step(), 2);
  ASSERT_EQ(prompter.texts().size(), 1u);
  EXPECT_EQ(prompter.texts()[0].rfind("Error Opening COM Port\r\n\r\n", 0), 0u);
  EXPECT_EQ(prompter.last().icon, PromptIcon::Exclamation);
  EXPECT_EQ(prompter.last().title, "Pylorn");
  EXPECT_TRUE(frozenWhileShown);
  EXPECT_TRUE(navigationEnabled()) << "buttons enabled again";
  EXPECT_EQ(state.settings.gComPort, "COM1") << "the choice is kept";
  EXPECT_TRUE(sim.sent().empty());

  // With the failure removed, the choice kept from the refused attempt opens on the next Next.
  sim.failOpen(SerialOpenError::None);
  next();
  EXPECT_EQ(step(), 3) << "the same port once it opens";
}

// With the simulated hand control silent, Next shows the instructions window once instead of a
// prompt. It also leaves the port closed and resets the type to Unknown.
TEST_F(PortPage, SilentHandControlShowsTheInstructionsAndKeepsThePage) {
  sim.silence();
  next();
  choosePort("COM3");
  next();
  EXPECT_EQ(step(), 2);
  EXPECT_EQ(instructionsShown, 1);
  EXPECT_TRUE(frozenDuringInstructions);
  EXPECT_TRUE(prompter.prompts().empty());
  EXPECT_FALSE(sim.isOpen());
  EXPECT_EQ(state.hc.gHCType, "Unknown");
  EXPECT_TRUE(navigationEnabled());
}

// Back from the firmware page keeps the port open, while Back from the port page closes it.
// Entering from the welcome page rebuilds the list from the current ports, and the saved COM3 is
// selected again.
TEST_F(PortPage, BackClosesThePortAndNextFromWelcomeRebuildsTheList) {
  next();
  choosePort("COM3");
  next();
  back();
  ASSERT_EQ(step(), 2);
  ASSERT_TRUE(sim.isOpen()) << "coming back from the firmware page keeps the port open";
  back();
  EXPECT_EQ(step(), 1);
  EXPECT_FALSE(sim.isOpen());

  ports = {{"COM2", ""}, {"COM3", ""}};
  next();
  QComboBox* list = step2->cboComPort();
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(1), QStringLiteral("COM2"));
  EXPECT_EQ(list->currentText(), QStringLiteral("COM3")) << "the saved port is selected again";
}

TEST_F(PortPage, NoneAfterAnOpenedPortClosesIt) {
  next();
  choosePort("COM1");
  next();
  back();
  ASSERT_TRUE(sim.isOpen());
  choosePort("None");
  next();
  EXPECT_EQ(step(), 3);
  EXPECT_FALSE(sim.isOpen()) << "other programs may use the port now";
}

// An adapter plugged in or pulled out while the page is shown appears or goes by itself,
// within two seconds, and the user's choice stays while its port is there.
TEST_F(PortPage, AdaptersPluggedInOrPulledOutShowWithoutLeavingThePage) {
  // No refresh is called here, so the page must poll the ports by itself. The loop processes
  // events in 50 ms slices for up to 2000 ms, until COM17 appears.
  next();
  choosePort("COM3");
  ports.push_back({"COM17", "COM17  /dev/ttyAMA0"});
  QElapsedTimer clock;
  clock.start();
  while (step2->cboComPort()->findData(QStringLiteral("COM17")) < 0 && clock.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_GE(step2->cboComPort()->findData(QStringLiteral("COM17")), 0) << "listed within 2 s";
  EXPECT_EQ(step2->cboComPort()->currentData().toString(), QStringLiteral("COM3")) << "the choice stays";

  // refreshPortList rebuilds at once instead of waiting for the poll. Selection follows the name
  // in the item data, so COM3 stays chosen although its row moves.
  ports.erase(ports.begin());  // COM1 pulled out
  step2->refreshPortList();
  EXPECT_EQ(step2->cboComPort()->findData(QStringLiteral("COM1")), -1);
  EXPECT_EQ(step2->cboComPort()->currentData().toString(), QStringLiteral("COM3"));

  // Once the chosen port itself is gone, the selection falls back to None at row 0.
  ports = {{"COM17", "COM17  /dev/ttyAMA0"}};  // the chosen adapter pulled out too
  step2->refreshPortList();
  EXPECT_EQ(step2->cboComPort()->currentIndex(), 0) << "None, until it is plugged in again";
}

// A refused Next keeps the user on the page, where the list goes on following the adapters.
TEST_F(PortPage, ListFollowsTheAdaptersAfterARefusedNext) {
  // A silent hand control makes Next refuse, and the page's polling must still be running
  // afterwards. The loop allows up to 3000 ms for COM17 to appear.
  sim.silence();
  next();
  choosePort("COM3");
  next();
  ASSERT_EQ(step(), 2);
  ports.push_back({"COM17", "COM17  /dev/ttyAMA0"});
  QElapsedTimer clock;
  clock.start();
  while (step2->cboComPort()->findData(QStringLiteral("COM17")) < 0 && clock.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_GE(step2->cboComPort()->findData(QStringLiteral("COM17")), 0) << "plugged in after the refusal";
}

// The same with the real port listing: a pseudo-terminal linked as COM9 in the program's folder
// while the page is shown, then the link removed.
TEST_F(PortPage, ALinkedTerminalComesAndGoesWhileThePageIsShown) {
  // The fake port list is replaced with the real listing of the fixture's folder. openpty writes
  // the terminal's device path into name, and a ports/COM9 link to it is what makes COM9 appear.
  // The item text is the name, two spaces, then that path.
  const std::string folderPath = folder.path().toStdString();
  systemPorts = [folderPath] {
    std::vector<PortListEntry> found;
    for (const SerialPortEntry& port : listSerialPorts(folderPath)) found.push_back({port.name, port.text});
    return found;
  };
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  next();
  EXPECT_EQ(step2->cboComPort()->findData(QStringLiteral("COM9")), -1);

  std::filesystem::create_directories(folderPath + "/ports");
  std::filesystem::create_symlink(name, folderPath + "/ports/COM9");
  QElapsedTimer clock;
  clock.start();
  while (step2->cboComPort()->findData(QStringLiteral("COM9")) < 0 && clock.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const int row = step2->cboComPort()->findData(QStringLiteral("COM9"));
  ASSERT_GE(row, 0) << "plugged in: listed within 2 s";
  EXPECT_EQ(step2->cboComPort()->itemText(row).toStdString(), std::string("COM9  ") + name);

  // Removing the link and refreshing drops COM9 from the list.
  std::filesystem::remove(folderPath + "/ports/COM9");
  step2->refreshPortList();
  EXPECT_EQ(step2->cboComPort()->findData(QStringLiteral("COM9")), -1) << "pulled out: gone";
  ::close(master);
  ::close(slave);
}

// Coming back from the firmware page does not rebuild the list, so the old three rows and row 1
// stay although the ports changed. Next opens the line a second time, and the first command logged
// after that is the ping.
TEST_F(PortPage, BackFromFirmwarePageKeepsTheListAndNextPingsAgain) {
  next();
  choosePort("COM1");
  next();
  ASSERT_EQ(step(), 3);
  ports = {{"COM7", ""}};
  back();
  EXPECT_EQ(step2->cboComPort()->count(), 3) << "not rebuilt";
  EXPECT_EQ(step2->cboComPort()->currentIndex(), 1);
  const size_t before = sim.log().size();
  next();
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(sim.openCount(), 2) << "opened again";
  ASSERT_GT(sim.log().size(), before);
  EXPECT_EQ(sim.log()[before].text, "@@100XXXXXX");
}

// Return in the combo box acts as Next does: the port opens and the same three commands are sent.
TEST_F(PortPage, EnterInTheListMovesOnAsNextDoes) {
  next();
  choosePort("COM3");
  typeKey(step2->cboComPort(), Qt::Key_Return);
  EXPECT_EQ(step(), 3);
  EXPECT_TRUE(sim.isOpen());
  EXPECT_EQ(commands().size(), 3u);
}

}  // namespace
