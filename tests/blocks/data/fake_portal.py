#!/usr/bin/python3
"""A stand-in for the desktop portal's file chooser on a private session bus.

Usage: fake_portal.py MODE LOG READY [PICKED]
  MODE   okay | cancel | error | die | instant | oldpath | garbage
  LOG    file that receives one JSON line per call (method, title, options)
  READY  file created once the portal name is owned
  PICKED the path a chooser answers (default /tmp/picked file#.dp)
"""
import json
import os
import sys
import urllib.parse

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

MODE, LOG, READY = sys.argv[1], sys.argv[2], sys.argv[3]
PICKED = 'file://' + urllib.parse.quote(sys.argv[4] if len(sys.argv) > 4 else '/tmp/picked file#.dp')
DELAY_MS = 400

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName('org.freedesktop.portal.Desktop', bus)
loop = GLib.MainLoop()


class Request(dbus.service.Object):
    @dbus.service.signal('org.freedesktop.portal.Request', signature='ua{sv}')
    def Response(self, code, results):
        pass


def plain(value):
    if isinstance(value, dbus.Array) and value.signature == 'y':
        return bytes(value).decode('utf-8', 'replace')
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.UInt32, dbus.Int32)):
        return int(value)
    return str(value)


class Chooser(dbus.service.Object):
    def answer(self, method, title, options, sender):
        with open(LOG, 'a') as log:
            log.write(json.dumps({'method': method, 'title': str(title),
                                  'options': {str(k): plain(v) for k, v in options.items()}}) + '\n')
        token = str(options.get('handle_token', 'none'))
        path = '/org/freedesktop/portal/desktop/request/%s/%s' % (sender[1:].replace('.', '_'), token)
        if MODE == 'oldpath':
            path = '/org/freedesktop/portal/desktop/request/legacy/1'
        request = Request(bus, path)
        answers = {'okay': (0, {'uris': dbus.Array([PICKED], signature='s')}),
                   'instant': (0, {'uris': dbus.Array([PICKED], signature='s')}),
                   'oldpath': (0, {'uris': dbus.Array([PICKED], signature='s')}),
                   'garbage': (0, {'uris': dbus.Array(['https://example.org/x.dp'], signature='s')}),
                   'cancel': (1, {}), 'error': (2, {})}
        if MODE == 'instant':
            request.Response(*answers[MODE])
        elif MODE == 'die':
            GLib.timeout_add(DELAY_MS, lambda: os._exit(0))
        else:
            GLib.timeout_add(DELAY_MS, lambda: request.Response(*answers[MODE]) and False)
        return dbus.ObjectPath(path)

    @dbus.service.method('org.freedesktop.portal.FileChooser', in_signature='ssa{sv}', out_signature='o',
                         sender_keyword='sender')
    def OpenFile(self, parent, title, options, sender=None):
        return self.answer('OpenFile', title, options, sender)

    @dbus.service.method('org.freedesktop.portal.FileChooser', in_signature='ssa{sv}', out_signature='o',
                         sender_keyword='sender')
    def SaveFile(self, parent, title, options, sender=None):
        return self.answer('SaveFile', title, options, sender)


Chooser(bus, '/org/freedesktop/portal/desktop')
open(READY, 'w').close()
loop.run()
