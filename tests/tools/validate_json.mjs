// Validates JSON documents against a JSON Schema (draft 2020-12) with ajv; prints each error.
//   node validate_json.mjs SCHEMA DOCUMENT...
import { readFileSync } from 'node:fs';
import Ajv2020 from 'ajv/dist/2020.js';

const [schemaFile, ...documents] = process.argv.slice(2);
const ajv = new Ajv2020({ allErrors: true, strict: true });
const validate = ajv.compile(JSON.parse(readFileSync(schemaFile, 'utf8')));
let failed = 0;
for (const file of documents) {
  if (validate(JSON.parse(readFileSync(file, 'utf8')))) continue;
  failed++;
  for (const error of validate.errors) console.error(`${file}: ${error.instancePath || '/'} ${error.message}`);
}
process.exit(failed ? 1 : 0);
