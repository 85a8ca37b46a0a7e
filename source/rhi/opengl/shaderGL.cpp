/*
 * Builds GL programs from shader text and sends them their uniforms. Compile lexes a stage,
 * rewrites some words for the GLSL version and attaches the result; Link then joins the stages,
 * finds the uniform locations and sets starting values; Bind makes the program current. Uniform
 * setters write to the program GL has current, so Bind comes before them. SetUniformAt skips
 * scalars and vectors whose bytes were already sent, using a record that other setters must void.
 * A program may also be an alias that borrows the default program's GL names and owns none of
 * them.
 */
#include "rhi/opengl/shaderGL.h"

#include "core/parser/lexer.h"
#include "core/parser/parser.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "math/color.h"
#include "math/matrix.h"
#include "rhi/opengl/shaderManagerGL.h"
#include "rhi/opengl/stateGL.h"
#include "rhi/opengl/uniformBufferGL.h"
#include "rhi/rhi.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstring>

// Indexed by rShaderParameter_t: Link stores the location of entry i as parameter i. The order
// here and in the enum must change together, or values reach the wrong uniform.
static const char *const parameterNames[zanRHIShaderGL::NUM_PARAMETERS] = {
    "uClipPlane0", "uClipPlane1", "uClipPlane2", "uClipPlane3", "uTex0", "uTex1", "uTex2", "uTex3",
};

// The index is the attribute location Link assigns to the name, so attrib3 is always fed from
// vertex attribute 3.
static const char *const attributeNames[zanRHIShaderGL::NUM_ATTRIBUTES] = {
    "attrib0", "attrib1", "attrib2",  "attrib3",  "attrib4",  "attrib5",  "attrib6",  "attrib7",
    "attrib8", "attrib9", "attrib10", "attrib11", "attrib12", "attrib13", "attrib14", "attrib15",
};

zanRHIShaderGL::zanRHIShaderGL(bucket_t &bucket, const char *programName)
    : zanRHIShader(bucket, programName) {
    // With each location at -1, setters that use a parameter do nothing until Link has found the
    // real ones.
    ClearParameterLocations();
    for (int i = 0; i < MAX_CLIP_DISTANCES; i++) {
        clipPlaneParked[i] = false;
        clipDistanceUsed[i] = false;
    }
    program = glCreateProgram();
}

zanRHIShaderGL::~zanRHIShaderGL() {
    Delete();
    uniformLocations.Empty();
}

void zanRHIShaderGL::ClearParameterLocations() {
    for (int &location : parameterLocations) {
        // -1 is also what GL answers for a uniform the program lacks, so unset and missing
        // parameters are treated alike.
        location = -1;
    }
}

// Delete leaves program at 0, and AttachStage and Link both refuse to work then. Call this before
// compiling again into a deleted shader.
void zanRHIShaderGL::CreateProgramObject() {
    if (program == 0) {
        program = glCreateProgram();
    }
}

// ---------------------------------------------------------------------------------------------
// Binding and releasing
// ---------------------------------------------------------------------------------------------

bool zanRHIShaderGL::Bind() {
    // Returns true when the GL program was already in use, and false after a switch or when
    // nothing could be bound. For a shader that isn't loaded, the answer is that of the default
    // program bound in its place.
    zanRHIShaderManagerGL &manager = zanRHI::ShadersGL();
    if (!loaded) {
        // GL refuses to use a program that did not link and keeps the old one; recording this
        // one as current would send its uniforms and draws to whichever program that is.
        zanRHIShaderGL *fallback = manager.GetDefaultProgram();
        // The default must be another object and loaded itself, so its Bind can't come back to
        // this branch and recurse without end.
        if (fallback != nullptr && fallback != this && fallback->IsLoaded()) {
            return fallback->Bind();
        }
        return false;
    }

    // Compares GL names, not objects: going from the default program to one of its aliases needs
    // no glUseProgram.
    const bool wasCurrent = program == manager.GetCurrentProgramName();
    if (!wasCurrent) {
        manager.UseProgram(this, program);
        BindUniformBuffers();
    }

    zanRHIStateGL &state = zanRHI::StateGL();
    // A plane the shader writes is enabled. An unused one is disabled and its uniform set once to
    // the infinite plane, then remembered as parked. Clearing the mark for used planes makes sure
    // the infinite value is sent again if the slot ever becomes unused. This needs the program
    // current, so it follows UseProgram.
    for (int i = 0; i < MAX_CLIP_DISTANCES; i++) {
        state.Fixed().ToggleClipPlane(i, clipDistanceUsed[i]);
        if (clipDistanceUsed[i]) {
            clipPlaneParked[i] = false;
        } else if (!clipPlaneParked[i]) {
            SetUniform(static_cast<rShaderParameter_t>(RSP_CLIPPLANE0 + i), zanRHI::g_vClipDistanceInfinite);
            clipPlaneParked[i] = true;
        }
    }
    state.VertexInput().ReleaseVertexAttributes();
    if (wasCurrent) {
        // The GL program stayed, but the object may have changed between an alias and the default,
        // and later uniform records go through the current object.
        manager.RecordCurrentObject(this);
    }
    return wasCurrent;
}

void zanRHIShaderGL::Delete() {
    zanRHIShaderManagerGL &manager = zanRHI::ShadersGL();
    // Also true when an alias is the recorded object but runs this shader's GL program. An alias
    // that is not recorded itself leaves the default program in use.
    const bool recordedCurrent = manager.GetCurrentProgram() == this ||
                                 (!alias && program != 0 && manager.GetCurrentProgramName() == program);
    if (recordedCurrent) {
        // Comes before the deletion, since GL only marks a program for deletion while it is in
        // use.
        manager.UseProgram(nullptr, 0);
    }
    ClearParameterLocations();
    if (alias) {
        // The names are the default program's; it deletes them itself.
        vertexShader = 0;
        fragmentShader = 0;
    } else {
        // Stages go first, because detaching them needs the program to exist still.
        ReleaseStages();
        if (program != 0) {
            ForgetUniformBlocks();
            glDeleteProgram(program);
        }
    }
    uniformLocations.Empty();
    emulatedBlocks.clear();
    ForgetLink();
    loaded = false;
    // Reset only now: the branch above and ReleaseStages depend on it to keep an alias from
    // deleting the default's objects.
    alias = false;
    program = 0;
    vertexShader = 0;
    fragmentShader = 0;
}

// Deletes the stage objects this shader owns and zeroes their names, so calling it again has no
// effect.
void zanRHIShaderGL::ReleaseStages() {
    if (alias) {
        return;
    }
    uint32_t *stages[2] = {&vertexShader, &fragmentShader};
    for (uint32_t *stage : stages) {
        if (*stage != 0) {
            if (program != 0) {
                // GL keeps a deleted shader alive while it is attached, so it is detached first.
                glDetachShader(program, *stage);
            }
            glDeleteShader(*stage);
            *stage = 0;
        }
    }
}

// Both maps are keyed by GL program name. GL may give a freed name to a new program, which would
// then inherit wrong block indices and bindings, so this runs before each glDeleteProgram.
void zanRHIShaderGL::ForgetUniformBlocks() const {
    zanRHI::g_cUniformBlockLocations.RemoveValue(program);
    zanRHI::g_cUniformBlockBindings.RemoveValue(program);
}

// Makes this shader stand in for the default program by copying its names, locations and clip
// plane state. A shader that is already an alias skips the deletion, since its names belong to the
// default.
void zanRHIShaderGL::BecomeAliasOf(const zanRHIShaderGL &defaultProgram) {
    // Neither this program's own GL program nor a stage it compiled before the other stage's
    // file was found missing is ever used: both go now instead of leaking.
    if (!alias) {
        ReleaseStages();
        if (program != 0) {
            ForgetUniformBlocks();
            glDeleteProgram(program);
        }
    }
    alias = true;
    program = defaultProgram.program;
    vertexShader = defaultProgram.vertexShader;
    fragmentShader = defaultProgram.fragmentShader;
    for (int i = 0; i < NUM_PARAMETERS; i++) {
        parameterLocations[i] = defaultProgram.parameterLocations[i];
    }
    for (int i = 0; i < MAX_CLIP_DISTANCES; i++) {
        clipDistanceUsed[i] = defaultProgram.clipDistanceUsed[i];
        clipPlaneParked[i] = defaultProgram.clipPlaneParked[i];
    }
    uniformLocations.Empty();
    emulatedBlocks.clear();
    // Gives the alias a new link serial, so anything stored against its earlier program can be
    // told apart.
    ForgetLink();
    linkFailed = defaultProgram.linkFailed;
    // An alias of a default that isn't loaded is not loaded either, and Bind treats it as such.
    loaded = defaultProgram.loaded;
}

// ---------------------------------------------------------------------------------------------
// Uniforms
// ---------------------------------------------------------------------------------------------

int zanRHIShaderGL::LookupUniformLocation(const char *uniform) {
    // Counts each call, including those answered from the map or refused.
    locationLookups++;
    // A program that is not linked has no uniforms; GL would answer with an error.
    if (!loaded || program == 0 || uniform == nullptr) {
        return -1;
    }
    if (const auto *node = uniformLocations.Find(uniform)) {
        return node->value;
    }
    const int location = glGetUniformLocation(program, uniform);
    // A missing uniform is stored as -1 too, so GL is asked only once per name until the map is
    // emptied.
    uniformLocations.Add(uniform, location);
    return location;
}

// Finds this program's record of an emulated uniform block by the block's serial, or builds one by
// looking up each member as a plain uniform. Members the program lacks keep location -1.
zanRHIShaderGL::emulatedBlock_t &zanRHIShaderGL::EmulatedBlock(const zanRHIUniformBufferGL &block) {
    for (emulatedBlock_t &known : emulatedBlocks) {
        if (known.blockSerial == block.GetSerial()) {
            return known;
        }
    }
    emulatedBlock_t &added = emulatedBlocks.emplace_back();
    added.blockSerial = block.GetSerial();
    const zanArray<zanUniformMemberInfo> &members = block.GetMembers();
    added.locations.resize(members.Length(), -1);
    for (unsigned i = 0; i < members.Length(); i++) {
        const int location = LookupUniformLocation(members[i].name);
        added.locations[i] = location;
        // From now on the block sends this location; the location setters leave it to it.
        if (location >= 0 && location < MAX_RECORDED_LOCATION) {
            // The table grows on demand: location 12 in a table of 5 entries makes it 13 long.
            if (static_cast<size_t>(location) >= sentValues.size()) {
                sentValues.resize(static_cast<size_t>(location) + 1);
            }
            // Size 0 means no known value, and the flag marks the location as belonging to a
            // block.
            sentValues[static_cast<size_t>(location)] = {0, true, {}};
        }
    }
    added.sent.resize(block.GetSize(), 0);
    return added;
}

// Builds the records for all emulated blocks at link time, so that member locations are marked
// before a setter can touch them. It must run with loaded set, as LookupUniformLocation answers -1
// otherwise.
void zanRHIShaderGL::ResolveEmulatedBlocks() {
    emulatedBlocks.clear();
    const zanArray<zanSharedPtr<zanRHIUniformBuffer>> &blocks = zanRHI::StateGL().GetUniformBuffers();
    for (unsigned i = 0; i < blocks.Length(); i++) {
        const auto *block = static_cast<const zanRHIUniformBufferGL *>(blocks[i].Get());
        if (block != nullptr && block->IsEmulated()) {
            EmulatedBlock(*block);
        }
    }
}

int zanRHIShaderGL::ParameterLocation(rShaderParameter_t parameter) const {
    // A parameter out of range yields -1, which the setters ignore.
    if (parameter < 0 || parameter >= NUM_PARAMETERS) {
        return -1;
    }
    return parameterLocations[parameter];
}

uint32_t zanRHIShaderGL::GetLinkSerial() const {
    const zanRHIShaderGL &owner = RecordOwner();
    // Serials only grow, so the larger one changes when either side does: an alias with serial 7
    // reports 9 once its default has been linked again as 9.
    return owner.linkSerial > linkSerial ? owner.linkSerial : linkSerial;
}

// Called whenever the program's uniforms can no longer be what was recorded; linking, for one,
// resets them to GL's defaults. The counter is shared by all shaders, so no two links get the same
// serial until it wraps.
void zanRHIShaderGL::ForgetLink() {
    static uint32_t nextLinkSerial = 0;
    linkSerial = ++nextLinkSerial;
    sentValues.clear();
}

zanRHIShaderGL &zanRHIShaderGL::RecordOwner() {
    // Reuses the choice made by the const version, so the rule for aliases is kept in one place.
    return const_cast<zanRHIShaderGL &>(static_cast<const zanRHIShaderGL *>(this)->RecordOwner());
}

// Picks the shader that holds the record of sent values. An alias uses the default's, since both
// write to the same GL program and separate records would miss each other's changes. If the
// default no longer has that program, the alias keeps its own.
const zanRHIShaderGL &zanRHIShaderGL::RecordOwner() const {
    if (alias) {
        const zanRHIShaderGL *owner = zanRHI::ShadersGL().GetDefaultProgram();
        if (owner != nullptr && owner->program == program) {
            return *owner;
        }
    }
    return *this;
}

// Voids the record of the current program, not of this one, because that is where glUniform calls
// write. An array of 3 at location 5 clears entries 5, 6 and 7 as far as the table reaches; a
// count below 1 is treated as 1.
void zanRHIShaderGL::ForgetCurrentValues(int location, int count) {
    zanRHIShaderGL *current = zanRHI::ShadersGL().GetCurrentProgram();
    if (current == nullptr || location < 0) {
        return;
    }
    std::vector<sentValue_t> &values = current->RecordOwner().sentValues;
    const int end = location + (count > 1 ? count : 1);
    for (int at = location; at < end && at < static_cast<int>(values.size()); at++) {
        values[static_cast<size_t>(at)].size = 0;
    }
}

// To be called after each send that bypasses NeedsSend, so that a later SetUniformAt isn't skipped
// against an outdated value.
void zanRHIShaderGL::NoteSent(int location, int count) {
    uniformSends++;
    ForgetCurrentValues(location, count);
}

// Answers whether a value must go to GL, and records it as sent when it says yes, so the caller
// has to send it then. After 0.5 at location 3, another 0.5 returns false and 0.25 returns true.
// The location must not be negative, as it indexes the table.
bool zanRHIShaderGL::NeedsSend(int location, const void *bytes, uint8_t size) {
    zanRHIShaderGL &owner = RecordOwner();
    // The value goes to the current GL program: only when that is this one does it become
    // this one's record.
    if (zanRHI::ShadersGL().GetCurrentProgramName() != owner.program) {
        ForgetCurrentValues(location, 1);
        return true;
    }
    // Locations past the limit aren't recorded, which bounds the table; their values are always
    // sent.
    if (location >= MAX_RECORDED_LOCATION) {
        return true;
    }
    std::vector<sentValue_t> &values = owner.sentValues;
    if (static_cast<size_t>(location) >= values.size()) {
        values.resize(static_cast<size_t>(location) + 1);
    }
    sentValue_t &known = values[static_cast<size_t>(location)];
    // A setter is writing to a uniform that an emulated block also fills, so the value is sent and
    // never recorded here.
    if (known.blockMember) {
        // The block's record of this member no longer holds: it sends itself whole next time.
        for (emulatedBlock_t &block : owner.emulatedBlocks) {
            if (std::find(block.locations.begin(), block.locations.end(), location) !=
                block.locations.end()) {
                block.anySent = false;
            }
        }
        return true;
    }
    // Compares raw bytes, so 0.0 and -0.0 count as different and are sent again.
    if (known.size == size && memcmp(known.bits, bytes, size) == 0) {
        return false;
    }
    known.size = size;
    memcpy(known.bits, bytes, size);
    return true;
}

void zanRHIShaderGL::SetUniformAt(int location, int value) {
    if (location != -1 && NeedsSend(location, &value, sizeof(value))) {
        glUniform1i(location, value);
        uniformSends++;
    }
}

void zanRHIShaderGL::SetUniformAt(int location, float value) {
    if (location != -1 && NeedsSend(location, &value, sizeof(value))) {
        glUniform1f(location, value);
        uniformSends++;
    }
}

void zanRHIShaderGL::SetUniformAt(int location, const zanVec3 &value) {
    // Passes x, y and z as 12 bytes starting at x, which relies on the three floats lying next to
    // each other.
    if (location != -1 && NeedsSend(location, &value.x, 3 * sizeof(float))) {
        glUniform3fv(location, 1, &value.x);
        uniformSends++;
    }
}

void zanRHIShaderGL::SetUniformAt(int location, const zanVec4 &value) {
    if (location != -1 && NeedsSend(location, &value.x, 4 * sizeof(float))) {
        glUniform4fv(location, 1, &value.x);
        uniformSends++;
    }
}

// Matrices are always sent and not recorded; NoteSent only clears what was known about the
// location.
void zanRHIShaderGL::SetUniformAt(int location, const zanMatrix &value, bool transpose) {
    if (location != -1) {
        glUniformMatrix4fv(location, 1, transpose ? GL_TRUE : GL_FALSE, value.ToFloatPtr());
        NoteSent(location, 1);
    }
}

// The setters by name look the location up in this program, but GL writes to the current one, so
// this shader must be bound. They send without comparing, and a name the program lacks is silently
// ignored.
void zanRHIShaderGL::SetUniform(const char *uniform, int value) {
    const int location = LookupUniformLocation(uniform);
    if (location != -1) {
        glUniform1i(location, value);
        NoteSent(location, 1);
    }
}

void zanRHIShaderGL::SetUniform(const char *uniform, const int *values, int count) {
    const int location = LookupUniformLocation(uniform);
    if (location != -1) {
        glUniform1iv(location, count, values);
        NoteSent(location, count);
    }
}

void zanRHIShaderGL::SetUniform(const char *uniform, const float *values, int count) {
    const int location = LookupUniformLocation(uniform);
    if (location != -1) {
        glUniform1fv(location, count, values);
        NoteSent(location, count);
    }
}

void zanRHIShaderGL::SetUniform(const char *uniform, float value) {
    const int location = LookupUniformLocation(uniform);
    if (location != -1) {
        glUniform1f(location, value);
        NoteSent(location, 1);
    }
}

void zanRHIShaderGL::SetUniform(const char *uniform, const zanVec2 &value) {
    const int location = LookupUniformLocation(uniform);
    if (location != -1) {
        glUniform2fv(location, 1, &value.x);
        NoteSent(location, 1);
    }
}

void zanRHIShaderGL::SetUniform(const char *uniform, const zanVec3 &value) {
    const int location = LookupUniformLocation(uniform);
    if (location != -1) {
        glUniform3fv(location, 1, &value.x);
        NoteSent(location, 1);
    }
}

// The count is in vectors, not floats: 4 here means 8 floats read in a row from the first x, so
// the elements must be packed without gaps.
void zanRHIShaderGL::SetUniform(const char *uniform, const zanVec2 *values, int count) {
    const int location = LookupUniformLocation(uniform);
    if (location != -1) {
        glUniform2fv(location, count, &values->x);
        NoteSent(location, count);
    }
}

void zanRHIShaderGL::SetUniform(const char *uniform, const zanVec3 *values, int count) {
    const int location = LookupUniformLocation(uniform);
    if (location != -1) {
        glUniform3fv(location, count, &values->x);
        NoteSent(location, count);
    }
}

void zanRHIShaderGL::SetUniform(const char *uniform, const zanVec4 *values, int count) {
    const int location = LookupUniformLocation(uniform);
    if (location != -1) {
        glUniform4fv(location, count, &values->x);
        NoteSent(location, count);
    }
}

void zanRHIShaderGL::SetUniform(const char *uniform, const zanVec4 &value) {
    const int location = LookupUniformLocation(uniform);
    if (location != -1) {
        glUniform4fv(location, 1, &value.x);
        NoteSent(location, 1);
    }
}

// With transpose set, GL swaps rows and columns as it reads the 16 floats; the matrix passed in
// isn't changed.
void zanRHIShaderGL::SetUniform(const char *uniform, const zanMatrix &value, bool transpose) {
    const int location = LookupUniformLocation(uniform);
    if (location != -1) {
        glUniformMatrix4fv(location, 1, transpose ? GL_TRUE : GL_FALSE, value.ToFloatPtr());
        NoteSent(location, 1);
    }
}

void zanRHIShaderGL::SetUniform(const char *uniform, const zanMatrix *values, bool transpose, int count) {
    const int location = LookupUniformLocation(uniform);
    if (location != -1) {
        glUniformMatrix4fv(location, count, transpose ? GL_TRUE : GL_FALSE, values->ToFloatPtr());
        NoteSent(location, count);
    }
}

// The setters by parameter take the location from the table Link filled, which saves the search by
// name. Otherwise they act like the ones above.
void zanRHIShaderGL::SetUniform(rShaderParameter_t parameter, int value) {
    const int location = ParameterLocation(parameter);
    if (location != -1) {
        glUniform1i(location, value);
        NoteSent(location, 1);
    }
}

void zanRHIShaderGL::SetUniform(rShaderParameter_t parameter, const int *values, int count) {
    const int location = ParameterLocation(parameter);
    if (location != -1) {
        glUniform1iv(location, count, values);
        NoteSent(location, count);
    }
}

void zanRHIShaderGL::SetUniform(rShaderParameter_t parameter, float value) {
    const int location = ParameterLocation(parameter);
    if (location != -1) {
        glUniform1f(location, value);
        NoteSent(location, 1);
    }
}

void zanRHIShaderGL::SetUniform(rShaderParameter_t parameter, const zanVec2 &value) {
    const int location = ParameterLocation(parameter);
    if (location != -1) {
        glUniform2fv(location, 1, &value.x);
        NoteSent(location, 1);
    }
}

void zanRHIShaderGL::SetUniform(rShaderParameter_t parameter, const zanVec3 &value) {
    const int location = ParameterLocation(parameter);
    if (location != -1) {
        glUniform3fv(location, 1, &value.x);
        NoteSent(location, 1);
    }
}

void zanRHIShaderGL::SetUniform(rShaderParameter_t parameter, const zanVec3 *values, int count) {
    const int location = ParameterLocation(parameter);
    if (location != -1) {
        glUniform3fv(location, count, &values->x);
        NoteSent(location, count);
    }
}

void zanRHIShaderGL::SetUniform(rShaderParameter_t parameter, const zanVec4 &value) {
    const int location = ParameterLocation(parameter);
    if (location != -1) {
        glUniform4fv(location, 1, &value.x);
        NoteSent(location, 1);
    }
}

void zanRHIShaderGL::SetUniform(rShaderParameter_t parameter, const zanMatrix &value, bool transpose) {
    const int location = ParameterLocation(parameter);
    if (location != -1) {
        glUniformMatrix4fv(location, 1, transpose ? GL_TRUE : GL_FALSE, value.ToFloatPtr());
        NoteSent(location, 1);
    }
}

void zanRHIShaderGL::SetUniform(rShaderParameter_t parameter, const zanMatrix *values, bool transpose,
                                int count) {
    const int location = ParameterLocation(parameter);
    if (location != -1) {
        glUniformMatrix4fv(location, count, transpose ? GL_TRUE : GL_FALSE, values->ToFloatPtr());
        NoteSent(location, count);
    }
}

// ---------------------------------------------------------------------------------------------
// Compiling
// ---------------------------------------------------------------------------------------------

bool zanRHIShaderGL::Compile(const char *file, rShaderType_t stage) {
    // The stage's defines are handed to the parser when the file is opened, so they are in force
    // for the whole source.
    const zanStr defines = zanRHI::ShadersGL().StageDefines(stage);
    zanLexer *lexer = zan::cParser->Open(file, defines.c_str());
    if (lexer == nullptr) {
        zan::cLog->Warning("zanRHIShaderManagerGL::Compile: %s not found\n", file);
        return false;
    }
    return Compile(file, lexer, stage);
}

bool zanRHIShaderGL::Compile(const char *file, const char *text, rShaderType_t stage) {
    // Null text counts as empty: it reaches the shared Compile below, which warns and attaches
    // nothing.
    const size_t length = text != nullptr ? strlen(text) : 0;
    unsigned char *copy = static_cast<unsigned char *>(zanMalloc(length + 1, zan::hb_static));
    if (length > 0) {
        memcpy(copy, text, length);
    }
    // The added zero ends the text but isn't counted in the length given to the parser.
    copy[length] = 0;
    zanLexer *lexer = zan::cParser->OpenBuffer(file, copy, length);
    if (lexer == nullptr) {
        zan::cLog->Warning("zanRHIShaderManagerGL::Compile: %s not found\n", file);
        return false;
    }
    return Compile(file, lexer, stage);
}

// Only blanks and line ends: a stage that the version line alone would make "not empty".
static bool IsBlankText(const zanStr &text) {
    for (int i = 0; i < text.Length(); i++) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return true;
}

// Shared end of both overloads. Returns true even for an empty stage or one GL rejects, since no
// compile status is read here; such errors show up when Link fails and prints the logs.
bool zanRHIShaderGL::Compile(const char *file, zanLexer *lexer, rShaderType_t stage) {
    const int version = zanRHI::ShadersGL().GetGLSLVersion();
    zanStr text;
    // A version of 460 still gets the 330 line, and 150 gets the 130 line. Below 130 no line is
    // written, which GLSL takes as version 110.
    if (version >= 330) {
        text = "#version 330\n";
    } else if (version >= 130) {
        text = "#version 130\n";
    }
    // Kept apart from the version line so that the blank test sees only the shader's own text.
    const zanStr body = PreProcessShader(lexer);
    if (IsBlankText(body)) {
        zan::cLog->Warning("zanShaderObj::Compile: %s is empty\n", file);
    } else {
        text += body;
        AttachStage(file, text, stage);
    }
    zan::cParser->Close();
    return true;
}

// Picks the stage's GL type, name and source label by stage, then compiles and attaches. Other
// stage types are ignored.
void zanRHIShaderGL::AttachStage(const char *file, const zanStr &text, rShaderType_t stage) {
    GLenum type = 0;
    uint32_t *shader = nullptr;
    zanStr *sourceName = nullptr;
    if (stage == RST_PIXEL) {
        type = GL_FRAGMENT_SHADER;
        shader = &fragmentShader;
        sourceName = &pixelSourceName;
    } else if (stage == RST_VERTEX) {
        type = GL_VERTEX_SHADER;
        shader = &vertexShader;
        sourceName = &vertexSourceName;
    } else {
        return;
    }
    // An alias's names are the default program's, which must not change behind it.
    if (alias || program == 0) {
        return;
    }
    // A stage compiled again replaces the one attached before.
    if (*shader != 0) {
        glDetachShader(program, *shader);
        glDeleteShader(*shader);
    }
    *shader = glCreateShader(type);
    const GLchar *source = text.c_str();
    const GLint length = text.Length();
    // GL copies the source during this call, so the text may go away afterwards.
    glShaderSource(*shader, 1, &source, &length);
    glCompileShader(*shader);
    glAttachShader(program, *shader);
    *sourceName = file;
}

// Rebuilds the source token by token, replacing a few portable words with what the GLSL version
// understands. From 130 on, "var_out vec2 uv;" becomes "out vec2 uv;", and "varying vec2 uv;"
// before that.
zanStr zanRHIShaderGL::PreProcessShader(zanLexer *lexer) {
    const int version = zanRHI::ShadersGL().GetGLSLVersion();
    // Blanks and newlines have to come through as tokens, or the joined text would run words and
    // preprocessor lines together.
    lexer->SetFlags(zanLexer::LF_SYMBOLS | zanLexer::LF_BLANKS | zanLexer::LF_NEWLINES |
                    zanLexer::LF_DOT_ENDS_IDENTIFIER);
    zanStr text;
    while (zan::cParser->Process(&lexer)) {
        if (!lexer->Find()) {
            break;
        }
        // Only whole identifiers are replaced, so a name such as myTexture or texture_size passes
        // unchanged.
        if (lexer->GetTokenType() != zanLexer::TK_IDENTIFIER) {
            text += lexer->GetToken();
            continue;
        }
        const char *word = lexer->GetToken();
        if (strcmp(word, "var_out") == 0) {
            text += version >= 130 ? "out" : "varying";
        } else if (strcmp(word, "var_in") == 0) {
            text += version >= 130 ? "in" : "varying";
        } else if (strcmp(word, "texture") == 0) {
            text += version >= 150 ? "texture" : "texture2D";
        } else if (strcmp(word, "gl_ClipDistance") == 0) {
            // Copies the bracketed index to the output while reading it: gl_ClipDistance[2] sets
            // clipDistanceUsed[2], which makes Bind enable plane 2. An index out of range is still
            // copied but marks nothing.
            text += word;
            lexer->ExpectNextToken(zanLexer::TK_LBRACKET);
            text += lexer->GetToken();
            const int index = lexer->GetNumber();
            text += lexer->GetToken();
            lexer->ExpectNextToken(zanLexer::TK_RBRACKET);
            text += lexer->GetToken();
            if (index >= 0 && index < MAX_CLIP_DISTANCES) {
                clipDistanceUsed[index] = true;
            }
        } else {
            text += word;
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Linking
// ---------------------------------------------------------------------------------------------

bool zanRHIShaderGL::Link() {
    zanRHIShaderManagerGL &manager = zanRHI::ShadersGL();
    linkFailed = false;
    // An alias links nothing of its own: its GL program is the default's, already linked.
    if (alias) {
        return loaded;
    }
    if (program == 0) {
        linkFailed = true;
        return false;
    }
    for (int i = 0; i < NUM_ATTRIBUTES; i++) {
        // Attribute bindings take effect at the next link, so they are all set before
        // glLinkProgram.
        glBindAttribLocation(program, static_cast<GLuint>(i), attributeNames[i]);
    }
    // Linking may move uniforms to other locations, so the cached locations, block records and
    // sent values are dropped together.
    uniformLocations.Empty();
    emulatedBlocks.clear();
    ForgetLink();

    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);

    if (status == GL_TRUE) {
        // The setters below write to the current program, so it must be in use before the first of
        // them.
        manager.UseProgram(this, program);
        for (int i = 0; i < NUM_PARAMETERS; i++) {
            parameterLocations[i] = glGetUniformLocation(program, parameterNames[i]);
            // Also put in the map by name, so a lookup of uClipPlane0 by string needs no GL call.
            uniformLocations.Add(parameterNames[i], parameterLocations[i]);
        }
        for (int i = 0; i < MAX_CLIP_DISTANCES; i++) {
            // Parks each plane at first, used ones included; Bind clears the mark again for those
            // the shader writes.
            SetUniform(static_cast<rShaderParameter_t>(RSP_CLIPPLANE0 + i), zanRHI::g_vClipDistanceInfinite);
            clipPlaneParked[i] = true;
        }
        for (int unit = 0; unit < 4; unit++) {
            // Samplers uTex0 to uTex3 read texture units 0 to 3.
            SetUniform(static_cast<rShaderParameter_t>(RSP_TEX0 + unit), unit);
        }
        // The linked program keeps its executables; the stage objects would only leak.
        ReleaseStages();
        BindUniformBuffers();
        // Must be set before the emulated blocks are resolved, because uniform lookups answer -1
        // while it is false.
        loaded = true;
        ResolveEmulatedBlocks();
        return true;
    }

    linkFailed = true;
    // The logs are read before ReleaseStages, which deletes the stage objects and zeroes their
    // names. Compile errors are first reported here.
    PrintLog(program, "program");
    PrintLog(vertexShader, vertexSourceName.c_str());
    PrintLog(fragmentShader, pixelSourceName.c_str());
    zan::cLog->Warning("zanShaderObj::Link: see log for shader compiler error\n");
    ReleaseStages();
    // A failed link leaves no program in use, whichever one was current before.
    manager.UseProgram(nullptr, 0);
    return false;
}

// Gives the uniform blocks this program uses consecutive binding points. Points are per program:
// if it uses the first and third of three blocks, they get 0 and 1. A block's point can thus
// differ between programs, so Bind runs this on each switch.
void zanRHIShaderGL::BindUniformBuffers() {
    if (zanRHI::cCtx == nullptr || !zanRHI::cCtx->HasUniformBuffers() || program == 0) {
        return;
    }
    zanTMap<int, zanStr, const char *> &locations = zanRHI::g_cUniformBlockLocations.FindAdd(program);
    zanTMap<int, int> &bindings = zanRHI::g_cUniformBlockBindings.FindAdd(program);
    const zanArray<zanSharedPtr<zanRHIUniformBuffer>> &blocks = zanRHI::StateGL().GetUniformBuffers();
    int bindingPoint = 0;
    for (unsigned i = 0; i < blocks.Length(); i++) {
        auto *block = static_cast<zanRHIUniformBufferGL *>(blocks[i].Get());
        if (block == nullptr) {
            continue;
        }
        const char *blockName = block->GetName().c_str();
        int index = 0;
        if (const auto *known = locations.Find(blockName)) {
            index = known->value;
        } else {
            // GL_INVALID_INDEX turns into -1 as an int and is stored as well, so GL isn't asked
            // again for a block the program lacks.
            index = static_cast<int>(glGetUniformBlockIndex(program, blockName));
            locations.Add(blockName, index);
        }
        // GL_INVALID_INDEX: the program does not use the block.
        if (index < 0) {
            continue;
        }
        block->SetBindingPoint(bindingPoint);
        block->Bind();
        auto *bound = bindings.Find(index);
        if (bound == nullptr) {
            // -1 matches no binding point, so a new entry always leads to the first
            // glUniformBlockBinding below.
            bound = bindings.Add(index, -1);
        }
        if (bound->value != bindingPoint) {
            bound->value = bindingPoint;
            glUniformBlockBinding(program, static_cast<GLuint>(index), static_cast<GLuint>(bindingPoint));
        }
        bindingPoint++;
    }
}

// Accepts a program or a shader name and asks GL which it is. Zero and names GL doesn't know print
// nothing, so Link can pass a stage that was never compiled.
void zanRHIShaderGL::PrintLog(uint32_t object, const char *label) {
    const bool isProgram = object != 0 && glIsProgram(object) == GL_TRUE;
    const bool isShader = !isProgram && object != 0 && glIsShader(object) == GL_TRUE;
    if (!isProgram && !isShader) {
        return;
    }
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    if (length <= 0) {
        return;
    }
    char *log = static_cast<char *>(zanAlloca(static_cast<size_t>(length) + 1));
    GLsizei written = 0;
    if (isProgram) {
        glGetProgramInfoLog(object, length, &written, log);
    } else {
        glGetShaderInfoLog(object, length, &written, log);
    }
    // Ends the text at the count GL reported; a count outside the buffer makes the log empty.
    log[written >= 0 && written <= length ? written : 0] = 0;
    if (log[0] == 0) {
        return;
    }
    // On AMD and Intel a log holding one of these success messages is dropped instead of being
    // shown as warnings.
    if (zanRHI::cCtx != nullptr && (zanRHI::cCtx->IsAMD() || zanRHI::cCtx->IsIntel()) &&
        (strstr(log, "Vertex shader(s) linked, fragment shader(s) linked.") != nullptr ||
         strstr(log, "No errors.") != nullptr)) {
        return;
    }
    zanArray<zanStr> lines;
    // Split so that each line of the log becomes its own warning.
    zanStr::Split(log, lines, '\n');
    if (lines.Length() == 0) {
        return;
    }
    zan::cLog->CPrintf(zanColor::green, "Compile results for %s:\n", label != nullptr ? label : "");
    for (unsigned i = 0; i < lines.Length(); i++) {
        zan::cLog->Warning("%s\n", lines[i].c_str());
    }
}
