#pragma once

#include <string>
#include <vector>

enum class PromptIcon { None, Exclamation, Question, Critical, Information };
enum class PromptButtons { OK, YesNo, YesNoCancel, RetryCancel };
enum class PromptAnswer { OK, Yes, No, Cancel, Retry };

// What a message box is about. A caller that answers by rule (the command line) decides by it,
// never by the words, which are for people and may change. The arguments each one carries are
// named after it, in their order.
enum class PromptKind {
  // Programming and verification.
  RetryRun,           // a run was not acknowledged: retry it? (block)
  CancelProgramming,  // the user asked to cancel programming: really?
  ProgrammingCancelled,
  NoResponse,        // the hand control did not answer the erase or a page select
  RunGivenUp,        // a run was given up: the firmware is incomplete
  LinkLost,          // the hand control's line went away
  LinkLostInRuns,    // ... while the flash was being written: the firmware is incomplete
  VerifyReadFailed,  // a block could not be read: retry? (bank, block)
  BlockDiffers,      // a block differs from the file: go on? (bank, block)
  VerifyCancelled,   // the frame's Cancel stopped a verification
  VerifyStopped,     // the user declined a retry or a difference
  ReadBackFailed,    // a block could not be read back: retry? (bank, block)
  ReadingStopped,
  ProgrammingComplete,
  ContentsIdentical,
  HistoryNotSaved,      // (file)
  UnfinishedOperation,  // an earlier run ended without its history line
  // The port and the hand control.
  PortNotOpened,        // (cause and remedy)
  AdapterHeld,          // a service holds the adapter the hand control is on
  UnansweredMidRun,     // no answer, and the last programming on the port stopped in its runs
  RecordingNotWritten,  // the line recording cannot be written (file)
  NoPortChosen,
  // Firmware files.
  NoFileChosen,
  FirmwareRefused,      // the file failed the firmware checks (file)
  UnsupportedFirmware,  // the version table does not know the release: proceed?
  NotFirmwareName,
  OwnFileName,
  ReplaceFile,  // a file of that name is in the program's folder: replace it? (file)
  FileNotCopied,
  BackupFirst,  // save the hand control's firmware before programming?
  BackupNotSaved,
  BackupSaved,  // (file)
  VerifyMode,   // fast or full verification?
  // Web updates.
  DownloadSiteProblem,
  DownloadRefused,  // the server's file is larger than it may be (file)
  FileNotSaved,     // (file)
  NotACatalogue,
  CatalogueIncomplete,
  RemoveFirmware,  // remove the local files? (files)
  Downloaded,
  PackageUpdate,       // the program is updated by the system's packages
  ProgramUpdateOffer,  // a newer program is offered: update now?
  ProgramUpdateFailed,
  // The frame.
  ExitProgram,
};

// What a message box says: its id, its text, and the values it is about (the run, the block, the
// file), so that nobody needs to read them back out of the text.
struct PromptMessage {
  PromptKind kind;
  std::string text;
  std::vector<std::string> arguments = {};
};

// One message box as the user sees it.
struct Prompt {
  PromptKind kind;
  std::string text;
  std::vector<std::string> arguments;
  PromptIcon icon = PromptIcon::None;
  PromptButtons buttons = PromptButtons::OK;
  PromptAnswer defaultButton = PromptAnswer::OK;
  std::string title;
  // A Yes/No question whose No changes nothing: Escape and the close box answer No. Others of
  // Yes and No must be answered (a stray Escape must not give up a half-written run).
  bool escapeAnswersNo = false;
};

// Every message box of the program goes through here. Production shows a QMessageBox; tests
// answer from a script and record what was asked.
class Prompter {
 public:
  // `title` is the caption of every box: the executable's base name.
  explicit Prompter(std::string title) : m_title(std::move(title)) {}
  virtual ~Prompter() = default;

  // Shows `message` and returns the button pressed. The default button is the first one of
  // `buttons` unless given.
  PromptAnswer ask(const PromptMessage& message, PromptIcon icon, PromptButtons buttons = PromptButtons::OK);
  PromptAnswer ask(const PromptMessage& message, PromptIcon icon, PromptButtons buttons,
                   PromptAnswer defaultButton);
  // A Yes/No question that Escape and the close box answer with No, since No leaves
  // everything as it is.
  PromptAnswer askYesOrKeep(const PromptMessage& message, PromptIcon icon, PromptAnswer defaultButton);
  // The same under a title of its own instead of the executable's name.
  PromptAnswer askTitled(const std::string& title, const PromptMessage& message, PromptIcon icon,
                         PromptButtons buttons);

  const std::string& title() const { return m_title; }

  // What an answerer that answers by rule (the command line) last gave up on itself, in words
  // ("gave up after 4 attempts: An Error occurred Programming Data at Block: 0"), so that the
  // outcome never reads as a choice of the user's; "" when it gave up nothing since forgetGiveUp().
  const std::string& gaveUp() const { return m_gaveUp; }
  void forgetGiveUp() { m_gaveUp.clear(); }

 protected:
  virtual PromptAnswer show(const Prompt& prompt) = 0;
  // Records that `text` was refused by rule after `attempts` tries.
  void noteGiveUp(const std::string& text, int attempts);

 private:
  Prompt prompt(const PromptMessage& message, PromptIcon icon, PromptButtons buttons,
                PromptAnswer defaultButton) const;

  std::string m_title;
  std::string m_gaveUp;
};

// The first button of a button set, which is the default unless another is named.
PromptAnswer firstButton(PromptButtons buttons);
