// Validates SARIF logs against the SARIF 2.1.0 JSON Schema (draft-04, with the uri and date-time
// formats) with ajv; prints each error.
//   node validate_sarif.mjs DOCUMENT...
import { readFileSync } from 'node:fs';
import Ajv from 'ajv-draft-04';
import addFormats from 'ajv-formats';

const schema = JSON.parse(readFileSync(new URL('./sarif/sarif-2.1.0-rtm.5.json', import.meta.url), 'utf8'));
// The schema's own keywords are all draft-04's; strict mode would refuse its "id" beside "$schema".
// Its patterns are the plain regular expressions that draft-04 names: a language's pattern holds a
// lone ']' that a /u expression refuses.
const ajv = new Ajv({ allErrors: true, strict: false, unicodeRegExp: false });
addFormats(ajv);
const validate = ajv.compile(schema);
let failed = 0;
for (const file of process.argv.slice(2)) {
  const log = JSON.parse(readFileSync(file, 'utf8'));
  if (validate(log)) continue;
  failed++;
  for (const error of validate.errors) console.error(`${file}: ${error.instancePath || '/'} ${error.message}`);
}
process.exit(failed ? 1 : 0);
