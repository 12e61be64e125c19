/*
 * A terminal port that waits through its held line wait and resolves COM names in the program
 * folder.
 */
#include "platform/qt/qtserialport.h"

#include "platform/programfolder.h"
#include "platform/qt/serialportlist.h"

QtSerialPort::QtSerialPort()
    : TermiosPort(lineWait, [](const std::string& name) { return resolveComName(name, programFolder()); }) {}
