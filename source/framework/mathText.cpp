// The text forms of the math types. Their declarations stand with the types in math/, which sits
// below the strings; the definitions live here, with zanStr.
#include "framework/zstring.h"
#include "math/quat.h"
#include "math/vector.h"

// A local buffer rather than the Format ring, so a ToString inside a printed argument list does
// not overwrite another argument's text. 256 bytes hold four components of the widest "%f".
zanStr zanVec2::ToString() const {
    char text[256];
    zanStr::SNPrintf(text, sizeof(text), "%f %f", x, y);
    return zanStr(text);
}

zanStr zanVec3::ToString() const {
    char text[256];
    zanStr::SNPrintf(text, sizeof(text), "%f %f %f", x, y, z);
    return zanStr(text);
}

zanStr zanQuat::ToString() const {
    char text[256];
    zanStr::SNPrintf(text, sizeof(text), "%f %f %f %f", x, y, z, w);
    return zanStr(text);
}
