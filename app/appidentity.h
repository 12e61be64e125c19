#pragma once

#include <QString>

// The name of the desktop entry and of the icon it shows: the launcher's.
inline const QString kDesktopEntryName = QStringLiteral("org.pylorn.Pylorn");

// Gives every window of the program the launcher's icon (the installed theme's, else the one
// built in) and tells the desktop which entry the windows belong to. Needs the application.
void setApplicationIdentity();
