/* A C program over libzelvan as its users build one: zelvan.h and the pkg-config file, nothing of
 * the project's own. It checks each call against what zelvan-cli gives for the same text, which
 * the script that builds it passes in: the WAV file of the text, and its fixed text.
 *     use_zelvan TEXT WAV-FILE FIXED-TEXT */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zelvan.h>

static int failures = 0;
#define EXPECT(condition, ...)                                                                    \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            fprintf(stderr, "FAIL: " __VA_ARGS__);                                                \
            fputc('\n', stderr);                                                                  \
            ++failures;                                                                           \
        }                                                                                         \
    } while (0)

static unsigned char *slurp(const char *path, size_t *size)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return NULL;
    unsigned char *bytes = malloc(1 << 24);
    *size = fread(bytes, 1, 1 << 24, file);
    fclose(file);
    return bytes;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: use_zelvan TEXT WAV-FILE FIXED-TEXT\n");
        return 2;
    }
    const char *text = argv[1];
    size_t wav_size = 0;
    unsigned char *wav = slurp(argv[2], &wav_size);
    EXPECT(wav && wav_size > 44, "%s: no WAV file", argv[2]);

    /* Reading: the notes and the skipped span with its reason. */
    zelvan_note *notes = NULL;
    zelvan_finding *findings = NULL;
    size_t note_count = 0, finding_count = 0;
    EXPECT(zelvan_read(text, strlen(text), &notes, &note_count, &findings, &finding_count) == ZELVAN_OK, "zelvan_read");
    EXPECT(finding_count == 1 && strcmp(findings[0].reason, "dot-after-octave") == 0 && findings[0].start == 13 &&
               findings[0].end == 16 && findings[0].effect == NULL,
           "the finding: %zu, %s at %d", finding_count, finding_count ? findings[0].reason : "-",
           finding_count ? findings[0].start : -1);

    /* Rendering: the samples of zelvan-cli's WAV file at the same tempo, byte for byte. */
    uint8_t *samples = NULL;
    size_t sample_count = 0;
    EXPECT(zelvan_render(notes, note_count, 125, &samples, &sample_count) == ZELVAN_OK, "zelvan_render");
    EXPECT(wav && sample_count == wav_size - 44 && memcmp(samples, wav + 44, sample_count) == 0,
           "the samples differ from zelvan-cli's: %zu against %zu", sample_count, wav_size - 44);

    /* Converting: the text as a WAV file is zelvan-cli's file. */
    uint8_t *converted = NULL;
    size_t converted_size = 0;
    EXPECT(zelvan_convert((const uint8_t *)text, strlen(text), NULL, "wav", &converted, &converted_size) == ZELVAN_OK,
           "zelvan_convert to wav");
    EXPECT(wav && converted_size == wav_size && memcmp(converted, wav, wav_size) == 0, "the WAV file differs");
    /* And through MIDI back to RTTTL, the name kept. */
    uint8_t *midi = NULL, *rtx = NULL;
    size_t midi_size = 0, rtx_size = 0;
    EXPECT(zelvan_convert((const uint8_t *)text, strlen(text), "tune.rtx", "midi", &midi, &midi_size) == ZELVAN_OK &&
               midi_size > 14 && memcmp(midi, "MThd", 4) == 0,
           "zelvan_convert to midi");
    EXPECT(zelvan_convert(midi, midi_size, NULL, "rtx", &rtx, &rtx_size) == ZELVAN_OK && rtx_size > 5 &&
               memcmp(rtx, "Tune:", 5) == 0,
           "MIDI back to RTTTL: %.*s", (int)rtx_size, rtx ? (const char *)rtx : "");

    /* Repairs: zelvan-cli fix's text. */
    char *fixed = NULL;
    size_t fixed_length = 0;
    int repairs = 0;
    EXPECT(zelvan_fix(text, strlen(text), 0, &fixed, &fixed_length, &repairs) == ZELVAN_OK, "zelvan_fix");
    EXPECT(fixed && strcmp(fixed, argv[3]) == 0 && fixed_length == strlen(argv[3]) && repairs == 1,
           "fixed: '%s' with %d repairs, not '%s'", fixed ? fixed : "", repairs, argv[3]);

    /* A player's findings, with what it does. */
    zelvan_finding *player = NULL;
    size_t player_count = 0;
    EXPECT(zelvan_check_for("esphome", text, strlen(text), &player, &player_count) == ZELVAN_OK && player_count >= 1 &&
               player[0].effect != NULL,
           "zelvan_check_for");

    /* What is refused, and says so. */
    EXPECT(zelvan_check_for("no-such-player", text, strlen(text), &player, &player_count) == ZELVAN_BAD_ARGUMENT,
           "an unknown player");
    EXPECT(zelvan_render(notes, note_count, 24, &samples, &sample_count) == ZELVAN_BAD_ARGUMENT, "a tempo of 24");
    EXPECT(zelvan_convert((const uint8_t *)"x", 1, NULL, "mp3", &converted, &converted_size) == ZELVAN_BAD_ARGUMENT,
           "an unknown format");
    EXPECT(zelvan_convert((const uint8_t *)"MThd\0\0", 6, NULL, "rtx", &rtx, &rtx_size) == ZELVAN_UNREADABLE,
           "a cut MIDI file");
    EXPECT(zelvan_read(NULL, 3, &notes, &note_count, NULL, NULL) == ZELVAN_BAD_ARGUMENT, "a null text");
    EXPECT(strcmp(zelvan_version(), ZELVAN_EXPECTED_VERSION) == 0, "version %s", zelvan_version());

    zelvan_free(notes);
    zelvan_free(findings);
    zelvan_free(samples);
    zelvan_free(converted);
    zelvan_free(midi);
    zelvan_free(rtx);
    zelvan_free(fixed);
    zelvan_free(player);
    zelvan_free(NULL);
    free(wav);
    if (failures)
        return 1;
    puts("libzelvan from C: all passed");
    return 0;
}
