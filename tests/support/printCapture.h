// Captures what the system object prints, with each text's colour, while the object lives;
// the standard output mirror is back afterwards.
//
//     PrintCapture printed;
//     zan::cLog->Warning("x %i\n", 1);
//     EXPECT_EQ("x 1\n", printed.Text());
//     EXPECT_TRUE(printed.Has(zanColor::yellow, "x 1\n"));
#pragma once

#include "framework/log.h"
#include "math/color.h"

#include <string>
#include <vector>

class PrintCapture {
  public:
    struct printed_s {
        zanColor color;
        std::string text;
    };

    PrintCapture() {
        Printed().clear();
        zan::cLog->SetPrintTarget(Record);
    }
    ~PrintCapture() { zan::cLog->SetPrintTarget(nullptr); }
    PrintCapture(const PrintCapture &) = delete;
    PrintCapture &operator=(const PrintCapture &) = delete;

    // Everything printed, joined.
    std::string Text() const {
        std::string all;
        for (const printed_s &p : Printed()) {
            all += p.text;
        }
        return all;
    }
    const std::vector<printed_s> &Texts() const { return Printed(); }
    bool Has(const zanColor &color, const std::string &text) const {
        for (const printed_s &p : Printed()) {
            if (p.text == text && SameColor(p.color, color)) {
                return true;
            }
        }
        return false;
    }
    void Clear() { Printed().clear(); }

    static bool SameColor(const zanColor &a, const zanColor &b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }

  private:
    static std::vector<printed_s> &Printed() {
        static std::vector<printed_s> printed;
        return printed;
    }
    static void Record(const zanColor &color, const char *text) { Printed().push_back({color, text}); }
};
