// The tone renderer: a ringtone as one buffer of 8-bit unsigned mono PCM at 22050 samples a second.
#pragma once

#include "sound/tone_renderer.h"
#include "win32.h"

// The format of all sound: playback opens the device with it, the WAV export copies it.
extern PCMWAVEFORMAT PcmFormat;
// The one wave buffer header: it carries the latest rendered buffer to the device or to the file.
extern WAVEHDR PlaybackHeader;

static_assert(sizeof(PCMWAVEFORMAT) == 16, "the WAV format chunk copies these 16 bytes");
static_assert(sizeof(void *) != 4 || sizeof(WAVEHDR) == 32, "the 32-bit header layout of the platform");

void FillPcmFormat(void);

// Renders the ringtone of textBox at TempoTable[tempoIndex] into a new buffer, also left in
// PlaybackHeader, which the caller frees with GlobalFree. Null when the text has no notes, or after
// an error box owned by the text box's parent (no memory, or a ringtone too long for the header;
// then *tooLong, when given, is set, since that box says all there is to say).
BYTE *RenderRingtone(HWND textBox, int tempoIndex, bool *tooLong = nullptr);
