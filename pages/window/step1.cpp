/*
 * Builds the wizard's first page, a fixed 299 x 182 grey page. It holds a bold light-yellow title,
 * a wrapping white description and a bold white prompt, plus a check box bound to the night switch
 * when one is given. The labels' texts come from the class's constants and are set in
 * BeforePageShow each time the page is shown; hiding the page does nothing.
 */
#include "pages/window/step1.h"

#include <QCheckBox>
#include <QLabel>

#include "platform/window/nightlook.h"

namespace {

QLabel* makeLabel(QWidget* page, const QRect& geometry, const QColor& colour, bool bold) {
  auto* label = new QLabel(page);
  label->setGeometry(geometry);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  // Only bold labels get their own 9.75-point font; the description keeps the font it inherits
  // from the page.
  if (bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

// The box of the night look, in the corner right of the prompt, bound to `night` both ways.
QCheckBox* makeNightModeBox(QWidget* page, NightSwitch& night) {
  auto* box = new QCheckBox(QString::fromLatin1(Step1::kNightMode), page);
  box->setGeometry(QRect(200, 150, 95, 20));
  box->setToolTip(QStringLiteral("Red on black, to keep your eyes used to the dark (Ctrl+Shift+N)"));
  QPalette palette = box->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  box->setPalette(palette);
  box->setChecked(night.isOn());
  // Checking the box sets the switch, and the switch's changed signal checks the box, so a change
  // made elsewhere shows here too. setChecked with the state the box already has emits no further
  // toggled.
  QObject::connect(box, &QCheckBox::toggled, &night, &NightSwitch::set);
  QObject::connect(&night, &NightSwitch::changed, box, &QCheckBox::setChecked);
  return box;
}

}  // namespace

Step1::Step1(IWizardController& controller, NightSwitch* night) : WizardPageWidget(controller) {
  setFixedSize(299, 182);
  setAutoFillBackground(true);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(128, 128, 128));
  setPalette(grey);

  const QColor lightYellow(255, 255, 192);
  m_labels[0] = makeLabel(this, QRect(16, 16, 267, 40), lightYellow, true);
  m_labels[1] = makeLabel(this, QRect(16, 66, 267, 72), Qt::white, false);
  m_labels[1]->setWordWrap(true);
  m_labels[2] = makeLabel(this, QRect(16, 148, 267, 20), Qt::white, true);
  // Without a NightSwitch, m_nightMode is not created here.
  if (night) m_nightMode = makeNightModeBox(this, *night);
}

// The parameters are unused; the three texts are set again on every show.
void Step1::BeforePageShow(CWizard&, int) {
  m_labels[0]->setText(QString::fromLatin1(kTitle));
  m_labels[1]->setText(QString::fromLatin1(kDescription));
  m_labels[2]->setText(QString::fromLatin1(kPrompt));
}

void Step1::BeforePageHide(CWizard&, int, bool&) {}
