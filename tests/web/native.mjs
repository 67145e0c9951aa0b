// What the web tests compare with: the native build's programs, their paths given by CTest.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export function Setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the web tests through CTest (scripts/test.sh)`);
  return value;
}

export const CorpusDir = fileURLToPath(new URL('../corpus/', import.meta.url));

// The corpus, one ringtone a line, by file.
export function CorpusLines(file) {
  return readFileSync(join(CorpusDir, file), 'latin1')
    .split('\n')
    .filter((line) => line.length > 0)
    .map((line) => Buffer.from(line, 'latin1'));
}

// Reads exact byte counts from a stream as they arrive.
class StreamReader {
  constructor(stream) {
    this.chunks = stream[Symbol.asyncIterator]();
    this.buffer = Buffer.alloc(0);
  }

  async bytes(count) {
    const parts = [this.buffer];
    let have = this.buffer.length;
    while (have < count) {
      const { value, done } = await this.chunks.next();
      if (done) throw new Error(`the reference ended ${count - have} bytes short`);
      parts.push(value);
      have += value.length;
    }
    const all = parts.length === 1 ? parts[0] : Buffer.concat(parts, have);
    this.buffer = all.subarray(count);
    return all.subarray(0, count);
  }

  async number() {
    return (await this.bytes(4)).readUInt32LE(0);
  }

  async block() {
    return this.bytes(await this.number());
  }
}

// Runs the native reference over ringtones (buffers without line feeds) at the tempos, and hands
// each record to visit(index of the ringtone, bpm, record) as it arrives.
export async function EachNativeRecord(ringtones, tempos, visit) {
  const child = spawn(Setting('ZELVAN_WEB_REFERENCE'), tempos.map(String), { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('close', (code) => (code === 0 ? resolve() : reject(new Error(`web_reference exited with ${code}`))));
  });
  child.stdin.end(Buffer.concat(ringtones.flatMap((ringtone) => [ringtone, Buffer.from('\n')])));
  const reader = new StreamReader(child.stdout);
  for (let index = 0; index < ringtones.length; index++) {
    for (const bpm of tempos) {
      const noteCount = await reader.number();
      const findingCount = await reader.number();
      const findings = [];
      for (let i = 0; i < findingCount; i++) {
        const start = await reader.number();
        const end = await reader.number();
        findings.push({ start, end, reason: await reader.number() });
      }
      const rtxText = await reader.block();
      const composerText = await reader.block();
      const wavFile = await reader.block();
      await visit(index, bpm, { noteCount, findings, rtxText, composerText, wavFile });
    }
  }
  await exited;
}

// Where two byte strings first differ, for a failure that says where to look.
export function FirstDifference(actual, expected) {
  if (actual === null || expected === null) return 'one of them is missing';
  const length = Math.min(actual.length, expected.length);
  for (let i = 0; i < length; i++)
    if (actual[i] !== expected[i]) return `byte ${i}: ${actual[i]} instead of ${expected[i]}`;
  return `length ${actual.length} instead of ${expected.length}`;
}

export function SameBytes(actual, expected) {
  return actual !== null && expected !== null && Buffer.compare(Buffer.from(actual), Buffer.from(expected)) === 0;
}
