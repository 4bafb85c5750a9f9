// Validates the glTF files named on the command line with the Khronos glTF validator and
// prints, per file, one line "FILE errors=N warnings=N infos=N hints=N" followed by the
// messages that are errors or warnings. Exit status 0 when no file has an error or a
// warning, 1 otherwise, 2 when a file cannot be read.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

async function validate(file) {
  const data = new Uint8Array(fs.readFileSync(file));
  const folder = path.dirname(file);
  const report = await validator.validateBytes(data, {
    uri: path.basename(file),
    maxIssues: 0,
    externalResourceFunction: (uri) =>
      new Promise((resolve, reject) => {
        const name = decodeURIComponent(uri);
        if (name.includes('/') || name.includes('\\')) return reject(new Error('outside'));
        fs.readFile(path.join(folder, name), (err, bytes) =>
          err ? reject(err) : resolve(new Uint8Array(bytes)));
      }),
  });
  const i = report.issues;
  console.log(`${file} errors=${i.numErrors} warnings=${i.numWarnings} infos=${i.numInfos} hints=${i.numHints}`);
  for (const m of i.messages) {
    if (m.severity <= 1) console.log(`  ${m.severity === 0 ? 'error' : 'warning'} ${m.code} ${m.pointer || ''}: ${m.message}`);
  }
  return i.numErrors + i.numWarnings;
}

(async () => {
  let bad = 0;
  for (const file of process.argv.slice(2)) {
    try {
      bad += await validate(file);
    } catch (e) {
      console.log(`${file} cannot be validated: ${e.message || e}`);
      process.exit(2);
    }
  }
  process.exit(bad > 0 ? 1 : 0);
})();
