#!/usr/bin/python3
"""Stand-in desktop services for tests, on a private session bus (run under dbus-run-session).

Serves the login manager's inhibitor locks (org.freedesktop.login1) and the notification
service (org.freedesktop.Notifications), as chosen with --serve. Writes one line per event to
--log ("inhibit N what|who|why|mode", "release N", "notify app|summary|body" with CR and LF
written as \\r and \\n) and, once its names are taken, the bus address and its own process number
to --ready."""
import argparse
import os
import signal
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


def escaped(text):
    return text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")


class Log:
    def __init__(self, path):
        self.path = path

    def write(self, line):
        with open(self.path, "a", encoding="utf-8") as log:
            log.write(line + "\n")


class LoginManager(dbus.service.Object):
    def __init__(self, bus, log, refuse):
        super().__init__(bus, "/org/freedesktop/login1")
        self.log = log
        self.refuse = refuse
        self.count = 0

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        if self.refuse:
            raise dbus.exceptions.DBusException("Permission denied", name="org.freedesktop.DBus.Error.AccessDenied")
        self.count += 1
        number = self.count
        self.log.write(f"inhibit {number} {what}|{who}|{why}|{mode}")
        read_end, write_end = os.pipe()
#As the real one does : the lock lasts until every copy of the write end is closed.
        GLib.io_add_watch(read_end, GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, self.released, number)
        handed_out = dbus.types.UnixFd(write_end)
        os.close(write_end)
        return handed_out

    def released(self, descriptor, _condition, number):
        self.log.write(f"release {number}")
        os.close(descriptor)
        return False


class Notifications(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.log = log
        self.count = 0

    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, _replaces, _icon, summary, body, _actions, _hints, _timeout):
        self.count += 1
        self.log.write(f"notify {escaped(app)}|{escaped(summary)}|{escaped(body)}")
        return self.count

    @dbus.service.method("org.freedesktop.Notifications", out_signature="ssss")
    def GetServerInformation(self):
        return ("fakedesktop", "tests", "1", "1.2")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serve", default="login1,notifications")
    parser.add_argument("--refuse-inhibit", action="store_true")
    parser.add_argument("--log", required=True)
    parser.add_argument("--ready", required=True)
    options = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    log = Log(options.log)
    open(options.log, "a").close()
    served = []
    services = options.serve.split(",")
    if "login1" in services:
        served.append(dbus.service.BusName("org.freedesktop.login1", bus))
        served.append(LoginManager(bus, log, options.refuse_inhibit))
    if "notifications" in services:
        served.append(dbus.service.BusName("org.freedesktop.Notifications", bus))
        served.append(Notifications(bus, log))

    partial = options.ready + ".part"
    with open(partial, "w", encoding="utf-8") as ready:
        ready.write(os.environ["DBUS_SESSION_BUS_ADDRESS"] + "\n" + str(os.getpid()) + "\n")
    os.rename(partial, options.ready)

    loop = GLib.MainLoop()
#Ends with the test that started it, should the test die without stopping it.
    parent = os.getppid()
    GLib.timeout_add(200, lambda: loop.quit() if os.getppid() != parent else True)
    loop.run()


if __name__ == "__main__":
    main()
