// The console on screen: the backdrop over the top 11/16 of the window, the banners, the input
// line with its blinking cursor and the scroll-back, in the console font "confont", drawn from
// what zanConsole exposes. The program's entry installs zanRender::cConsoleView as the console's
// view, so zanConsole::Init and zanConsole::Draw reach it:
//
//     zan::cConsole->SetView( zanRender::cConsoleView );
//
// Main thread only; drawing needs the GPU interface and draws nothing without it.
#pragma once

#include "core/console.h"

namespace zanRender {
extern zanConsoleView *cConsoleView;
}
