import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { byRole, cleanup, click, render } from '../test/dom';
import { confirm } from '../lib/confirm';
import { ConfirmDialog } from './ConfirmDialog';

afterEach(cleanup);

async function ask(danger = false) {
  await render(<ConfirmDialog />);
  let answer: boolean | undefined;
  await act(async () => {
    void confirm({ title: 'Delete customer?', message: 'This cannot be undone.\nTheir repairs stay.', confirmText: 'Delete', danger }).then(
      (yes) => (answer = yes),
    );
  });
  return () => answer;
}

describe('ConfirmDialog', () => {
  it('shows title, message with its line breaks, and the danger style', async () => {
    await ask(true);
    const dialog = byRole('dialog', /Delete customer\?/);
    expect(dialog.querySelector('.pre-line')!.textContent).toBe('This cannot be undone.\nTheir repairs stay.');
    expect(byRole('button', 'Delete').className).toContain('btn-danger');
    expect(byRole('button', 'Cancel').className).toContain('btn-ghost');
  });

  const ways: Array<[string, () => Promise<void>, boolean]> = [
    ['the confirm button', () => click(byRole('button', 'Delete')), true],
    ['the cancel button', () => click(byRole('button', 'Cancel')), false],
    ['the close button', () => click(byRole('button', 'Close')), false],
    [
      'the Escape key',
      () => act(async () => void document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))),
      false,
    ],
    [
      'a press outside the panel',
      () =>
        act(async () => void document.querySelector('.modal-overlay')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))),
      false,
    ],
  ];
  it.each(ways)('answers through %s', async (_, how, want) => {
    const answer = await ask();
    await how();
    expect(answer()).toBe(want);
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });
});
