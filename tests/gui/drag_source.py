# SPDX-License-Identifier: MIT
"""A window whose label can be dragged as a list of files, as a file manager's icons can:

    /usr/bin/python3 drag_source.py FILE...

It stays until it is ended. The GUI scenarios drag it onto lumar with xdotool's mouse.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    uris = [GLib.filename_to_uri(name, None) for name in sys.argv[1:]]
    window = Gtk.Window(title="drag source")
    window.set_default_size(200, 120)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    box.drag_source_add_uri_targets()
    box.connect("drag-data-get", lambda widget, context, data, info, time: data.set_uris(uris))
    window.add(box)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
