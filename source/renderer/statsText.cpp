/*
 * Collects labelled values in one global queue and draws them as two text columns, green labels
 * and yellow values. PrintStatsText, AddDebugLineSpacing and DisplayProfiles append rows.
 * ProcessStatsText draws them in queue order but leaves them queued, so a second call before
 * ClearStatTexts draws them again.
 */
#include "renderer/statsText.h"

#include "core/profiler.h"
#include "renderer/font.h"
#include "renderer/matrixStack.h"
#include "renderer/renderUtilsLocal.h"
#include "rhi/rhi.h"

#include <cstdarg>

zanStack<queuedStatsText_t> zanRender::g_cQueuedStatsText(128);

zanFont *zanRenderUtils::ConsoleFont() {
    return zanFont::Get("confont");
}

void zanRenderUtils::ClearStatTexts() {
    zanRender::g_cQueuedStatsText.Reset();
}

void zanRenderUtils::PrintStatsText(const char *label, const char *format, ...) {
    static char vastr[TEXT_BUFFER_SIZE];
    queuedStatsText_t *row = zanRender::g_cQueuedStatsText.Get();
    // A reused row still holds an earlier frame's contents, so every field is written here, the
    // empty ones too.
    row->bLineSpacing = false;
    if (label != nullptr) {
        row->label = label;
    } else {
        row->label.Clear();
    }
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        zanStr::VSNPrintf(vastr, sizeof(vastr), format, args);
        va_end(args);
        row->value = vastr;
    } else {
        row->value.Clear();
    }
}

// The empty strings keep the row blank: ProcessStatsText tests their lengths, not bLineSpacing.
void zanRenderUtils::AddDebugLineSpacing() {
    queuedStatsText_t *row = zanRender::g_cQueuedStatsText.Get();
    row->label.Clear();
    row->value.Clear();
    row->bLineSpacing = true;
}

void zanRenderUtils::DisplayProfiles(const zanProfilerSet &set) {
    if (set.IsEmpty()) {
        return;
    }
    for (const zanProfileItem *item = set.First(); item != nullptr; item = item->GetNext()) {
        PrintStatsText(item->GetName(), "%fms", static_cast<double>(item->GetMeasuredTime()));
    }
    AddDebugLineSpacing();
}

// Allows 10 pixels per label character and moves the value right in steps of 160 until the label
// fits: 19 characters need 190 and stay at 192, 20 need 200 and give 352.
float zanRenderUtils::StatsValueX(size_t labelLength) {
    float x = 192.0f;
    while (static_cast<float>(labelLength) * 10.0f > x) {
        x += 160.0f;
    }
    return x;
}

void zanRenderUtils::ProcessStatsText() {
    zanStack<queuedStatsText_t> &queue = zanRender::g_cQueuedStatsText;
    if (queue.Count() == 0) {
        return;
    }
    zanMatrixStack *stack = zanRender::cMatrixStack;
    const int *viewport = zanRHI::cState->GetViewPortRect();
    stack->PushMatrix(zanMatrixStack::PROJECTION);
    stack->PushMatrix(zanMatrixStack::MODELVIEW);
    stack->ClearMatrix(zanMatrixStack::PROJECTION);
    stack->ClearMatrix(zanMatrixStack::MODELVIEW);
    // The pixel mapping goes on the model-view stack, with the projection only cleared; both were
    // pushed first, so the pops below give the caller's matrices back.
    stack->LoadMatrix(zanMatrixStack::MODELVIEW,
                      zanRenderUtilsLocal::OrthoMatrix(0.0f, 0.0f, static_cast<float>(viewport[2]),
                                                       static_cast<float>(viewport[3])));
    zanFont *font = ConsoleFont();
    const uint32_t green = PackColor(zanColor::green);
    const uint32_t yellow = PackColor(zanColor::yellow);
    float y = 32.0f;
    for (unsigned i = 0; i < queue.Count(); i++) {
        const queuedStatsText_t &row = queue[i];
        if (font != nullptr) {
            if (row.label.Length() > 0) {
                font->DrawString(row.label.c_str(), 32.0f, y, 1.0f, false, green);
            }
            if (row.value.Length() > 0) {
                font->DrawString(row.value.c_str(), StatsValueX(static_cast<size_t>(row.label.Length())), y,
                                 1.0f, false, yellow);
            }
        }
        // Advances for blank rows too, which is what makes the gap: row 0 is at 32, row 3 at 80.
        y += 16.0f;
    }
    stack->PopMatrix(zanMatrixStack::PROJECTION);
    stack->PopMatrix(zanMatrixStack::MODELVIEW);
}
