// The core in WebAssembly, for the page and for Node: a text in, its findings, samples and files
// out, byte for byte what the dialog and the command line make of it.

export const SampleRate = 22050;
// The dialog's tempo list; any whole number between the limits is a tempo as on the command line.
export const TempoList = [40, 45, 50, 56, 63, 70, 80, 90, 100, 112, 125, 140, 160, 180, 200, 225];
export const DefaultTempo = 125;
export const MinimumTempo = 25;
export const MaximumTempo = 900;

export function IsTempo(bpm) {
  return Number.isInteger(bpm) && bpm >= MinimumTempo && bpm <= MaximumTempo;
}

// Instantiates the module from its bytes. Every reading of the instance shares one working area of
// the module's memory, so only the latest one answers.
export async function LoadZelvan(moduleBytes) {
  const { instance } = await WebAssembly.instantiate(moduleBytes, { host: { sin: Math.sin } });
  const core = instance.exports;
  core.SetUp();
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let latest = 0;

  // The memory's buffer changes when it grows: a view is taken after every call.
  const bytesAt = (place, length) => new Uint8Array(core.memory.buffer, place >>> 0, length >>> 0);
  const copyOut = (place) => (place === 0 ? null : bytesAt(place, core.OutputLength()).slice());
  const zeroEnded = (place) => {
    const memory = new Uint8Array(core.memory.buffer);
    let end = place >>> 0;
    while (memory[end] !== 0) end++;
    return decoder.decode(memory.subarray(place >>> 0, end));
  };
  const reasonTexts = [];
  const reasonText = (reason) => (reasonTexts[reason] ??= zeroEnded(core.ReasonText(reason)));

  // Reads text (a string, taken as UTF-8, or bytes). Null when the module's memory cannot hold it.
  // Its findings are every span the reader skipped, in the order of the text, [start, end) in
  // bytes, the b= setting among them.
  function read(text) {
    const bytes = typeof text === 'string' ? encoder.encode(text) : text;
    const place = core.TextArea(bytes.length);
    if (place === 0) return null;
    bytesAt(place, bytes.length).set(bytes);
    const noteCount = core.ReadText();
    const count = core.FindingCount();
    const spans = new Int32Array(core.memory.buffer, core.Findings(), count * 3);
    const findings = [];
    for (let i = 0; i < count; i++) {
      const reason = spans[3 * i + 2];
      findings.push({
        start: spans[3 * i],
        end: spans[3 * i + 1],
        reason,
        reasonText: reasonText(reason),
        repairable: core.Repairable(reason) !== 0,
        tempoSetting: core.IsTempoSetting(reason) !== 0,
      });
    }
    const reading = ++latest;
    const check = (bpm) => {
      if (reading !== latest) throw new Error('a later text has been read since');
      if (bpm !== undefined && !IsTempo(bpm)) throw new RangeError(`no tempo: ${bpm}`);
    };
    // Each answer is a fresh copy, or null when memory ran out.
    const answer = (entry) => (bpm) => {
      check(bpm);
      return copyOut(entry(bpm));
    };
    return {
      bytes,
      rtttl: core.IsRtttl() !== 0,
      noteCount,
      findings,
      sampleCount: (bpm) => {
        check(bpm);
        return core.SampleCount(bpm);
      },
      samples: answer(core.Samples),
      // The samples as floats for Web Audio, copied into channel (a Float32Array of the count);
      // false when memory ran out.
      soundInto: (bpm, channel) => {
        check(bpm);
        const place = core.SoundSamples(bpm);
        if (place === 0) return false;
        channel.set(new Float32Array(core.memory.buffer, place, core.OutputLength()));
        return true;
      },
      wavFile: answer(core.WavFile),
      rtxText: answer(core.RtxText),
      composerText: answer(core.ComposerText),
      // The text with the repairs of the command line's fix applied, as bytes.
      fixedText: answer(core.FixedText),
    };
  }

  return { read };
}
