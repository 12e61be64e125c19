#pragma once

#include <QDialog>

#include "pages/pagetexts.h"

class QLabel;
class QPushButton;

// The programming-mode instructions: how to start the hand control in its bootloader, the only
// state in which it answers. Shown modally whenever the hand control did not answer the ping;
// "Next" (or the close box) only closes it, and the caller then refuses to go on.
class frmHCerror : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = PageTexts::kInstructionsCaption;
  static constexpr const char* kText = PageTexts::kInstructionsText;

  explicit frmHCerror(QWidget* parent = nullptr);

  // Shows the window modal to the program and returns once the user has closed it.
  static void showModal(QWidget* parent = nullptr);

  QLabel* Picture1() const { return m_picture; }
  QLabel* lblText() const { return m_text; }
  QPushButton* cmdOk() const { return m_ok; }

  // The hand control as the window shows it, 200 x 256 pixels.
  static QPixmap handControlPicture();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();

  QLabel* m_picture = nullptr;
  QLabel* m_text = nullptr;
  QPushButton* m_ok = nullptr;
};
