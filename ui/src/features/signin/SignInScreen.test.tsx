import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { AppProvider } from '../../app/provider';
import { byRole, cleanup, click, defaultSettings, employee, fakeBridge, render, settle, text, type } from '../../test/dom';
import { SignInScreen } from './SignInScreen';

afterEach(() => {
  cleanup();
  delete window.corvane;
});

const staff = [
  employee({ id: 1, name: 'alex', has_pin: true }),
  employee({ id: 2, name: 'Sam Lee', role: 'cashier', has_pin: true }),
  employee({ id: 3, name: 'Robin', role: 'technician' }),
];

async function show(signIn: (id: number, password: unknown) => unknown) {
  const calls = fakeBridge((cmd, args) => {
    if (cmd === 'app_bootstrap') return { settings: defaultSettings({ setup_complete: true }), employee_count: 3, app_version: '1' };
    if (cmd === 'list_employees') return staff;
    if (cmd === 'sign_in_employee') return signIn(args.id as number, args.password);
    return null;
  });
  await render(
    <AppProvider>
      <SignInScreen />
    </AppProvider>,
  );
  await settle();
  return calls;
}

const passwordField = () => document.querySelector<HTMLInputElement>('input[type="password"]')!;
const submit = async () => {
  await act(async () => {
    passwordField().form!.requestSubmit();
  });
  await settle();
};

describe('SignInScreen', () => {
  it('lists names with role labels and the upper-cased initial for an empty avatar', async () => {
    await show(() => null);
    expect(byRole('button', /^alex/).textContent).toContain('Owner');
    expect(byRole('button', /^Sam Lee/).textContent).toContain('Cashier');
    expect(document.querySelector('.signin-row .avatar')!.textContent).toBe('A');
  });

  it('signs in a password-less employee once, however often the row is clicked', async () => {
    let release!: (e: unknown) => void;
    const calls = await show(() => new Promise((r) => (release = r)));
    const row = byRole('button', /^Robin/);
    await click(row);
    await click(row);
    expect(calls.filter((c) => c.command === 'sign_in_employee')).toHaveLength(1);
    await act(async () => release(staff[2]));
  });

  it('shows the back end refusal exactly, keeps the password, and clears the error on typing', async () => {
    const calls = await show((id, password) => {
      throw password === 'right' ? 'unexpected' : 'Incorrect password.';
    });
    await click(byRole('button', /^alex/));
    expect(text()).toContain('Choose a different user');
    expect(byRole('button', /Sign in/).hasAttribute('disabled')).toBe(true);

    await submit();
    expect(calls.filter((c) => c.command === 'sign_in_employee')).toHaveLength(0);

    await type(passwordField(), 'wrong');
    await submit();
    expect(calls.at(-1)).toEqual({ command: 'sign_in_employee', args: { id: 1, password: 'wrong' } });
    expect(byRole('alert', 'Incorrect password.')).toBeTruthy();
    expect(passwordField().value).toBe('wrong');

    await type(passwordField(), 'wrong2');
    expect(document.querySelector('[role="alert"]')).toBeNull();
  });

  it('starts a different employee with an empty field and no error', async () => {
    await show(() => {
      throw 'Incorrect password.';
    });
    await click(byRole('button', /^alex/));
    await type(passwordField(), 'nope');
    await submit();
    await click(byRole('button', /Choose a different user/));
    await click(byRole('button', /^Sam Lee/));
    expect(text()).toContain('Sam Lee');
    expect(passwordField().value).toBe('');
    expect(document.querySelector('[role="alert"]')).toBeNull();
  });
});
