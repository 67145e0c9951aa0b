/* libzelvan: the ringtone reader, checker, repairs, renderer and format converters of the Zelvan
 * Ringtone Player, over memory, for other programs. Every call is reentrant; what a call hands
 * back in *out parameters is the caller's, freed with zelvan_free. Texts are bytes with their
 * length (no zero needed), read exactly as the dialog's text box holds them: give line breaks as
 * CR LF for the dialog's reading of a text of several lines. */
#ifndef ZELVAN_H
#define ZELVAN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library's calls, seen from outside it; everything else in it is hidden. */
#if defined(__GNUC__)
#define ZELVAN_API __attribute__((visibility("default")))
#else
#define ZELVAN_API
#endif

#define ZELVAN_OK 0
#define ZELVAN_NO_MEMORY (-1)
#define ZELVAN_BAD_ARGUMENT (-2)   /* a null pointer, an unknown player or format, a tempo out of range */
#define ZELVAN_UNREADABLE (-3)     /* bytes of no format that is read, or a format's reader failed */
#define ZELVAN_TOO_LONG (-4)       /* a text or a sound past what the library takes */

/* One note: a duration (the denominator of a whole note), a pitch (semitones above C, 12 the
 * pause), the octaves below octave 7, and whether it is dotted. */
typedef struct zelvan_note {
    int32_t duration;
    int32_t pitch;
    int32_t octave_shift;
    int32_t dotted;
} zelvan_note;

/* A finding: the bytes [start, end) of the text, its reason's stable name ("dot-after-octave")
 * and the reason in words; both strings are the library's, never freed. For a player's finding
 * the name is the rule's ("esphome:dot-after-octave"'s rule part) and effect says what the player
 * does. */
typedef struct zelvan_finding {
    int32_t start;
    int32_t end;
    const char *reason;
    const char *message;
    const char *effect; /* a player's finding: what it does; else NULL */
} zelvan_finding;

/* The library's version, "MAJOR.MINOR.PATCH". */
ZELVAN_API const char *zelvan_version(void);

/* Frees what a call handed back; NULL does nothing. */
ZELVAN_API void zelvan_free(void *block);

/* Reads a text as the dialog does: its notes, and every span the reader skips with its reason
 * (findings may be NULL when not wanted). */
ZELVAN_API int zelvan_read(const char *text, size_t length, zelvan_note **notes, size_t *note_count,
                zelvan_finding **findings, size_t *finding_count);

/* What the firmware player named ("esphome", "flipper", ... as zelvan-cli check --for takes
 * them) would not read as meant in the text. */
ZELVAN_API int zelvan_check_for(const char *player, const char *text, size_t length, zelvan_finding **findings,
                     size_t *finding_count);

/* The text with the repairs that have one meaning, every line break kept (lines: each line a
 * ringtone of its own, as --lines reads it); *repairs, when not NULL, the number made. The text
 * handed back has a zero after its *fixed_length bytes. */
ZELVAN_API int zelvan_fix(const char *text, size_t length, int lines, char **fixed, size_t *fixed_length, int *repairs);

/* The notes at bpm (25 to 900) as the dialog plays them: unsigned 8-bit mono samples at 22050 a
 * second. */
ZELVAN_API int zelvan_render(const zelvan_note *notes, size_t note_count, int bpm, uint8_t **samples, size_t *sample_count);

/* Converts bytes of any format that is read (RTTTL or composer text, MIDI, iMelody, Smart
 * Messaging; told by its bytes, then by the extension of name, which may be NULL) into the format
 * named to ("rtx", "txt", "midi", "imelody", "ott", "ott-hex", "wav"), at the source's tempo. */
ZELVAN_API int zelvan_convert(const uint8_t *bytes, size_t length, const char *name, const char *to, uint8_t **out,
                   size_t *out_length);

#ifdef __cplusplus
}
#endif

#endif
