// Renders a markdown file to HTML with markdown-it, raw HTML enabled, and
// writes it to standard output: node markdown_it.js FILE
'use strict';
const fs = require('fs');
const path = require('path');
const MarkdownIt = require(path.join(__dirname, 'node_modules', 'markdown-it'));
const source = fs.readFileSync(process.argv[2], 'utf8');
process.stdout.write(new MarkdownIt({html: true}).render(source));
