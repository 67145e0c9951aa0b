#include "export/wav_header.h"

#include "sound/tone_renderer.h"

static void PutLittleEndian(uint8_t *at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

static void PutTag(uint8_t *at, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(tag[i]);
}

bool FillWavHeader(uint8_t *header, uint32_t sampleCount)
{
    if (sampleCount > UINT32_MAX - 36)
        return false;
    PutTag(header, "RIFF");
    PutLittleEndian(header + 4, sampleCount + 36, 4);
    PutTag(header + 8, "WAVE");
    PutTag(header + 12, "fmt ");
    PutLittleEndian(header + 16, 16, 4);         // the format chunk's size
    PutLittleEndian(header + 20, 1, 2);          // PCM
    PutLittleEndian(header + 22, 1, 2);          // one channel
    PutLittleEndian(header + 24, SampleRate, 4); // samples a second
    PutLittleEndian(header + 28, SampleRate, 4); // bytes a second
    PutLittleEndian(header + 32, 1, 2);          // bytes a sample
    PutLittleEndian(header + 34, 8, 2);          // bits a sample
    PutTag(header + 36, "data");
    PutLittleEndian(header + 40, sampleCount, 4);
    return true;
}

uint32_t WavFileSize(const Note *notes, int32_t count, int32_t bpm)
{
    const uint64_t samples = RingtoneSampleCount(notes, count, bpm);
    return samples <= UINT32_MAX - WavHeaderSize ? static_cast<uint32_t>(samples + WavHeaderSize) : 0;
}

void PutWavFile(uint8_t *out, const Note *notes, int32_t count, int32_t bpm, const uint8_t *sineTable)
{
    FillWavHeader(out, WavFileSize(notes, count, bpm) - WavHeaderSize);
    RenderNotes(notes, count, bpm, sineTable, out + WavHeaderSize);
}

bool PutPcmWavFile(const Note *notes, int32_t count, int32_t bpm, MelodyStyle style, const PcmShape &shape,
                   std::vector<uint8_t> *out)
{
    out->clear();
    const uint64_t bytes = PcmSampleCount(notes, count, bpm, shape.rate) * shape.BytesPerSample();
    if (bytes > UINT32_MAX - WavHeaderSize)
        return false;
    out->resize(WavHeaderSize + bytes);
    uint8_t *header = out->data();
    const uint32_t size = static_cast<uint32_t>(bytes);
    PutTag(header, "RIFF");
    PutLittleEndian(header + 4, size + 36, 4);
    PutTag(header + 8, "WAVE");
    PutTag(header + 12, "fmt ");
    PutLittleEndian(header + 16, 16, 4);
    PutLittleEndian(header + 20, 1, 2); // PCM
    PutLittleEndian(header + 22, 1, 2); // one channel
    PutLittleEndian(header + 24, shape.rate, 4);
    PutLittleEndian(header + 28, shape.rate * shape.BytesPerSample(), 4);
    PutLittleEndian(header + 32, shape.BytesPerSample(), 2);
    PutLittleEndian(header + 34, static_cast<uint32_t>(shape.bits), 2);
    PutTag(header + 36, "data");
    PutLittleEndian(header + 40, size, 4);
    RenderPcm(notes, count, bpm, style, shape, header + WavHeaderSize);
    return true;
}
