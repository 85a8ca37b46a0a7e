// Assertions: the engine's consistency checks, active in the shipped game. A failed check
// shows the user a box naming the condition, the file and the line, with "Exit" (the default
// for Return and Escape) and "Continue". Exit ends the game through the orderly shutdown with
// a failure status; Continue returns to the check site, which then does what it documents.
//
//     zanAssert( index < m_dwSize );
//     if ( !zanCheck( index < m_dwSize ) ) { return 0; } // the check site's own Continue path
#pragma once

class zanAssertion {
  public:
    static void Assert(const char *condition, const char *file, int line);
};

// zanCheck evaluates to the condition, so a site can assert and then carry on safely.
#define zanCheck(condition)                                                                                  \
    ((condition) ? true : (zanAssertion::Assert(#condition, __FILE__, __LINE__), false))

#define zanAssert(condition)                                                                                 \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            zanAssertion::Assert(#condition, __FILE__, __LINE__);                                            \
        }                                                                                                    \
    } while (0)
