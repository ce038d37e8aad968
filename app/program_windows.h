#pragma once
// The program's windows, made in their order and wired together: the data module
// first, then the start window and every other window, the logging window among
// them. Each window gets its painted caption bar with the caption buttons its design
// gives, and every secondary window belongs to the logging window (the extract to the
// import window), so that they stay in front of it, minimise with it and follow it
// when it is kept on top.
#include "adif/alaska_window.h"
#include "adif/extract_window.h"
#include "adif/import_window.h"
#include "countydb/data_module.h"
#include "startwindows/start_window.h"
#include "startwindows/user_info_window.h"
#include "logbook/about_window.h"
#include "logbook/independent_cities_window.h"
#include "logbook/logging_window.h"
#include "logbook/previous_qsos_window.h"
#include "online/zip_search_window.h"
#include "reports/state_map_window.h"

#include <QList>
#include <QWidget>

namespace app {

// The program's look, set before any window is made: the platform's style, with
// drop-down lists that open below their box and disabled texts that can be read.
void useProgramStyle();

class ProgramWindows {
public:
    // Needs the application object and the program's folder with its database; the
    // start window's creation does the start-up work.
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Every window but the start window and the logging window.
    QList<QWidget*> secondaryWindows();

    core::TDm dm;
    core::TForm1 form1;  // the start window
    core::TForm6 form6;  // User Information
    reports::TForm7 form7;  // the state map
    logbook::TForm9 form9;  // previous QSOs
    logbook::TForm10 form10;  // About
    logbook::TForm3 form3;  // the logging window
    logbook::TForm16 form16;  // independent cities
    adif::TForm17 form17;  // ADIF import
    adif::TForm22 form22;  // the USA county extract
    online::TForm23 form23;  // ZIP search
    adif::TForm25 form25;  // the Alaska list
};

}  // namespace app
