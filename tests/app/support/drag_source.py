#!/usr/bin/python3
"""A small window of a real toolkit whose label drags a file, as a file manager offers one:
text/uri-list. Usage: drag_source.py gtk4|gtk3|qt5 <path> <title>.
Prints, a line each, flushed: "ready" once its window is shown, "drag-begin", "accepted" when a
target takes the drag as a copy, and "drag-end" when the toolkit ends the drag. It runs on, as
a program the drag came from does (a target may still be reading the dragged list), until ended."""
import os
import sys
import urllib.parse


def say(word):
    print(word, flush=True)


def uri_list(path):
    return ("file://" + urllib.parse.quote(os.path.abspath(path)) + "\r\n").encode()


def gtk4(path, title):
    import gi
    gi.require_version("Gtk", "4.0")
    gi.require_version("Gdk", "4.0")
    from gi.repository import Gdk, GLib, Gtk

    Gtk.init()
    loop = GLib.MainLoop()
    window = Gtk.Window(title=title)
    window.set_default_size(240, 160)
    label = Gtk.Label(label="drag me")
    source = Gtk.DragSource(actions=Gdk.DragAction.COPY)
    source.connect("prepare", lambda *a: Gdk.ContentProvider.new_for_bytes("text/uri-list",
                                                                           GLib.Bytes.new(uri_list(path))))

    def begin(_source, drag):
        say("drag-begin")
        drag.connect("notify::selected-action",
                     lambda d, _p: say("accepted") if d.get_selected_action() & Gdk.DragAction.COPY else None)

    source.connect("drag-begin", begin)
    source.connect("drag-end", lambda *a: say("drag-end"))
    label.add_controller(source)
    window.set_child(label)
    window.connect("map", lambda *a: say("ready"))
    window.present()
    loop.run()


def gtk3(path, title):
    import gi
    gi.require_version("Gtk", "3.0")
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk, Gtk

    window = Gtk.Window(title=title)
    window.set_default_size(240, 160)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                        Gdk.DragAction.COPY)
    box.connect("drag-data-get", lambda w, ctx, data, info, t: data.set(data.get_target(), 8, uri_list(path)))

    def begin(_w, ctx):
        say("drag-begin")
        ctx.connect("action-changed", lambda c, a: say("accepted") if a & Gdk.DragAction.COPY else None)

    box.connect("drag-begin", begin)
    box.connect("drag-end", lambda *a: say("drag-end"))
    window.add(box)
    window.connect("map-event", lambda *a: say("ready"))
    window.show_all()
    Gtk.main()


def qt5(path, title):
    from PyQt5.QtCore import QMimeData, Qt
    from PyQt5.QtGui import QDrag
    from PyQt5.QtWidgets import QApplication, QLabel

    app = QApplication(sys.argv[:1])

    class Source(QLabel):
        def __init__(self):
            super().__init__("drag me")
            self.pressed = None
            self.setAlignment(Qt.AlignCenter)

        def showEvent(self, e):
            say("ready")

        def mousePressEvent(self, e):
            self.pressed = e.pos()

        def mouseMoveEvent(self, e):
            if self.pressed is None or (e.pos() - self.pressed).manhattanLength() < app.startDragDistance():
                return
            self.pressed = None
            data = QMimeData()
            data.setData("text/uri-list", uri_list(path))
            drag = QDrag(self)
            drag.setMimeData(data)
            drag.actionChanged.connect(lambda a: say("accepted") if a == Qt.CopyAction else None)
            say("drag-begin")
            drag.exec_(Qt.CopyAction)
            say("drag-end")

    label = Source()
    label.setWindowTitle(title)
    label.resize(240, 160)
    label.show()
    app.exec_()


if __name__ == "__main__":
    {"gtk4": gtk4, "gtk3": gtk3, "qt5": qt5}[sys.argv[1]](sys.argv[2], sys.argv[3])
