// Ten minutes of sound rendered by the web module under Node, against the native renderer in the
// same run, both over the same notes read once, both warm. Prints figures; run on demand:
//   node bench/web_render_bench.mjs [BUILD-WEB [BUILD-LINUX]]
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const [webBuild = 'build/web', linuxBuild = 'build/linux'] = process.argv.slice(2);
const rounds = 20;
const bpm = 125;

// The text of the native render benchmark: quarter and eighth notes over three octaves with pauses.
const pattern = ['c', '8d#', 'e5', '8f#', 'g7', 'p', 'a', '8b5', 'c#7', 'd.'];
let text = 'bench:d=4,o=6:';
for (let i = 0, samples = 0; samples < 22050 * 600; i++) {
  const note = pattern[i % pattern.length];
  text += `${note},`;
  samples += note.startsWith('8') ? 5292 : note.includes('.') ? 15876 : 10584;
}
const bytes = new TextEncoder().encode(text);

// The module's own entries, without the page's copy of the samples out of its memory.
const { instance } = await WebAssembly.instantiate(readFileSync(join(webBuild, 'web/zelvan.wasm')), {
  host: { sin: Math.sin },
});
const core = instance.exports;
core.SetUp();
const place = core.TextArea(bytes.length); // may grow the memory, and so replace its buffer
new Uint8Array(core.memory.buffer, place, bytes.length).set(bytes);
core.ReadText();
let seconds = 0;
for (let round = 0; round <= rounds; round++) {
  const start = performance.now();
  core.Samples(bpm);
  if (round > 0) seconds += (performance.now() - start) / 1e3;
}
const samples = core.OutputLength();
const moduleMs = (seconds / rounds) * 1e3;

const [nativeSamples, nativeMs] = execFileSync(join(linuxBuild, 'bench/core_render_bench'), [String(bpm), String(rounds)], {
  input: bytes,
  encoding: 'utf8',
})
  .trim()
  .split(' ')
  .map(Number);
if (nativeSamples !== samples) throw new Error(`the native build rendered ${nativeSamples} samples, the module ${samples}`);

console.log(`${samples} samples (${(samples / 22050 / 60).toFixed(1)} minutes), mean of ${rounds} warm renders`);
console.log(`module under Node ${process.version}: ${moduleMs.toFixed(2)} ms, ${(samples / moduleMs / 1e3).toFixed(0)} Msamples/s`);
console.log(`native: ${nativeMs.toFixed(2)} ms, ${(samples / nativeMs / 1e3).toFixed(0)} Msamples/s`);
console.log(`module / native = ${(moduleMs / nativeMs).toFixed(2)}`);
