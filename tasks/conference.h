// tasks/conference.h -- into the service's conference from a session.
//
// Asks the host for the conference: a SIG's conference when the session
// was started for a SIG's conference area (app.conference_area, its table
// position + 1), "GO CONF" for a conference session away from the main
// prompt, else "CONF"; then switches the host's echo off and hands over to
// the conference front end (the session hooks' conference entry).  The
// conference session's plan and the online options' "5  Conference" come
// here.
#pragma once

void conference_enter();
