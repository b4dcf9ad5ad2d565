// The screen's text: the 25 rows of the screen at a key wait, kept in an
// element that is visually hidden but there to select and to be read out
// politely by a screen reader, and Copy text, which copies them.

const kRows = 25;
const kColumns = 80;

// The screen's rows as text, one a line, without the spaces at their
// ends: cells are the code and attribute bytes of each cell, row by row;
// glyphs the character each code shows.
function ScreenRows(cells, glyphs) {
  let rows = '';
  for (let row = 0; row < kRows; ++row) {
    let line = '';
    for (let at = row * kColumns * 2; at < (row + 1) * kColumns * 2; at += 2) {
      line += glyphs[cells[at]];
    }
    rows += `${line.trimEnd()}\n`;
  }
  return rows;
}

// The text element: one element a row, each changed only when its row has.
class ScreenText {
  constructor(element) {
    this.element = element;
    this.rowElements = [];
    for (let row = 0; row < kRows; ++row) {
      this.rowElements.push(element.appendChild(document.createElement('div')));
    }
  }

  Show(rows) {
    const lines = rows.split('\n');
    for (let row = 0; row < kRows; ++row) {
      if (this.rowElements[row].textContent !== (lines[row] || '')) {
        this.rowElements[row].textContent = lines[row] || '';
      }
    }
  }

  // Copy text (button) copies textOf(), the rows at the last key wait.
  CopyOn(button, textOf) {
    button.addEventListener('click', async () => {
      const text = textOf();
      try {
        await navigator.clipboard.writeText(text);
      } catch (error) {
        // Without the clipboard's interface (an address that is not
        // secure): the text element, selected and copied.
        const selection = window.getSelection();
        selection.selectAllChildren(this.element);
        document.execCommand('copy');
        selection.removeAllRanges();
      }
    });
  }
}
