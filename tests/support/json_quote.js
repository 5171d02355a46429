// Writes text as a JSON string the way `quivella-probe` does: printable ASCII as itself, every
// other UTF-16 unit as \uXXXX, so lone surrogates survive. Shared by the node references.
'use strict';

module.exports = function quote(text) {
  let out = '"';
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit === 0x22 || unit === 0x5c) {
      out += '\\' + text[i];
    } else if (unit >= 0x20 && unit < 0x7f) {
      out += text[i];
    } else {
      out += '\\u' + unit.toString(16).padStart(4, '0');
    }
  }
  return out + '"';
};
