#include "platform/qt/eventloop.h"

#include <QByteArray>

void useQtEventLoop() {
  // Read once, when the application object makes its event dispatcher.
  qputenv("QT_NO_GLIB", QByteArrayLiteral("1"));
}
