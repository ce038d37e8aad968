#!/usr/bin/env python3
"""Checks the program's libraries against their order from the bottom up: a library
includes only its own headers and those of the libraries below it; the libraries of the
data layer include no Qt Widgets header; and no file that runs SQL includes a Qt Widgets
header or the message box. Prints every breach and exits 1 when there is one."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]

# Each library with the libraries it may include (besides itself).
ALLOWED = {
    "connection": set(),
    "datasets": {"connection"},
    "files": set(),
    "countydb": {"connection", "datasets", "files"},
    "desktop": set(),
    "widgets": {"connection", "datasets", "files", "countydb", "desktop"},
    "startwindows": {"connection", "datasets", "files", "countydb", "desktop", "widgets"},
    "skin": {"connection", "datasets", "files", "countydb", "desktop", "widgets"},
    "reportengine": {"connection", "datasets"},
    "online": {"connection", "datasets", "files", "countydb", "desktop", "widgets"},
    "reports": {"connection", "datasets", "files", "countydb", "desktop", "widgets", "skin", "reportengine", "resources"},
    "adif": {"connection", "datasets", "files", "countydb", "desktop", "widgets", "startwindows"},
    "logbook": {"connection", "datasets", "files", "countydb", "desktop", "widgets", "startwindows", "skin", "reportengine",
                "online", "reports", "adif", "resources"},
    "app": {"connection", "datasets", "files", "countydb", "desktop", "widgets", "startwindows", "skin", "reportengine",
            "online", "reports", "adif", "logbook", "resources"},
    "tools": {"connection", "datasets", "files", "countydb"},
}
DATA_LAYER = {"connection", "datasets", "files", "countydb"}

WIDGET_HEADER = re.compile(r'#include\s*[<"](Q(Widget|Application|Dialog|MessageBox|TableView|LineEdit|ComboBox|Label|PushButton|'
                           r'AbstractButton|MainWindow|Menu|ScrollArea|Layout|VBoxLayout|HBoxLayout|GridLayout|Style|ToolButton|'
                           r'CheckBox|SpinBox|ProgressBar|HeaderView|AbstractItemView|Frame|GroupBox|TabWidget|TabBar|Splitter)\b[^>"]*|'
                           r'QtWidgets/[^>"]*|ui_[^>"]*|widgets/message_dialog\.h)[>"]')
RUNS_SQL = re.compile(r'#include\s*[<"](sqlite3\.h|QSql(Query|Database|Error|Record|Driver)|connection/database\.h)[>"]')
INCLUDE = re.compile(r'#include\s*"([a-z_]+)/')


def main():
    breaches = []
    for lib, allowed in ALLOWED.items():
        for path in sorted((ROOT / lib).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            text = path.read_text(encoding="utf-8")
            name = path.relative_to(ROOT)
            for used in INCLUDE.findall(text):
                if used != lib and used not in allowed:
                    breaches.append(f"{name} includes a header of {used}/, which {lib}/ may not use")
            widget = WIDGET_HEADER.search(text)
            if lib in DATA_LAYER and widget:
                breaches.append(f"{name} includes {widget.group(1)}, a header of the windows")
            if widget and RUNS_SQL.search(text):
                breaches.append(f"{name} runs SQL and includes {widget.group(1)}")
    for b in breaches:
        print(b)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
