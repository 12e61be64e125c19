#include "app/nightmode.h"

#include <QKeySequence>

#include "settings/appsettings.h"

NightMode::NightMode(AppSettings& settings)
    : m_settings(settings), m_switch([this](bool on) { m_settings.gNightMode = on; }) {}

void NightMode::startUp(QWidget& window) {
  m_switch.set(m_settings.gNightMode);
  m_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), &window);
  // Also from the web updates window, the help window and message boxes.
  m_key->setContext(Qt::ApplicationShortcut);
  QObject::connect(m_key, &QShortcut::activated, &m_switch, &NightSwitch::toggle);
}
