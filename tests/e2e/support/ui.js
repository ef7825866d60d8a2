// Finding things on the page the way a user does: by the kind of control and by its name as the
// web view's accessibility tree computes it (label, aria-label or visible text), and the page
// flows that several test files walk through.
import { waitFor } from './app.js';

// The elements that can play each role on these pages.
const CANDIDATES = {
  alert: '[role="alert"]',
  button: 'button, [role="button"]',
  combobox: 'select, [role="combobox"]',
  heading: 'h1, h2, h3, h4, h5, h6, [role="heading"]',
  link: 'a[href], [role="link"]',
  main: 'main, [role="main"]',
  navigation: 'nav, [role="navigation"]',
  textbox: 'input:not([type]), input[type="text"], input[type="password"], input[type="search"], textarea',
};

// The sidebar's entries as an owner sees them, in order.
export const NAV_LABELS = [
  'Dashboard',
  'Repairs',
  'Customers',
  'Inventory',
  'Point of Sale',
  'Sales',
  'Quotes',
  'Invoices',
  'Appointments',
  'Reports',
  'Settings',
  'Logging',
];

const squash = (s) => s.replace(/\s+/g, ' ').trim();
const nameMatches = (name, want) =>
  want === undefined || (want instanceof RegExp ? want.test(name) : name === squash(want));

async function accessibleName(element) {
  try {
    return squash(await element.getComputedLabel());
  } catch {
    return null; // replaced by a re-render meanwhile
  }
}

/** The elements of the role whose name matches now: a string matches whole, a RegExp anywhere. */
export async function queryAllByRole(browser, role, name) {
  const css = CANDIDATES[role];
  if (!css) throw new Error(`no candidates for the role ${role}`);
  const found = [];
  for (const element of await browser.$$(css)) {
    const label = await accessibleName(element);
    if (label !== null && nameMatches(label, name)) found.push(element);
  }
  return found;
}

/** Waits for exactly one element of the role and name. */
export async function findByRole(browser, role, name, { timeout } = {}) {
  const [element] = await waitFor(
    async () => {
      const found = await queryAllByRole(browser, role, name);
      return found.length === 1 ? found : null;
    },
    { timeout, message: `one ${role} named ${name ?? '(any)'}` },
  );
  return element;
}

/** The names of the elements of the role, in page order. */
export async function namesOfRole(browser, role, within) {
  const root = within ?? browser;
  const names = [];
  for (const element of await root.$$(CANDIDATES[role])) names.push(await accessibleName(element));
  return names;
}

/** The element's rendered text as the page has it. WebDriver's own text of an element leaves out
 *  lines cut with an ellipsis and runs block lines together, so the page is asked instead. */
export function innerText(browser, element) {
  return browser.execute((el) => el.innerText, element);
}

/** Waits until the rendered text of the element contains the text. */
export async function waitForText(browser, element, text, { timeout } = {}) {
  let seen = '';
  try {
    return await waitFor(async () => (seen = await innerText(browser, element)).includes(text), { timeout });
  } catch {
    throw new Error(`timed out waiting for the text “${text}”; the element shows “${seen}”`);
  }
}

export async function isPressed(element) {
  return (await element.getAttribute('aria-pressed')) === 'true';
}

/** Moves the page to a route inside the app without reloading it (a reload signs out). */
export async function goTo(browser, route) {
  await browser.execute((r) => {
    window.location.hash = `#${r}`;
  }, route);
  await waitFor(async () => (await browser.execute(() => window.location.hash)) === `#${route}`, {
    message: `the route ${route}`,
  });
}

/** The signed-in frame: waits for its navigation and gives it with the main area. */
export async function layout(browser) {
  const nav = await findByRole(browser, 'navigation', 'Main');
  const main = await findByRole(browser, 'main');
  return { nav, main };
}

/** Walks the setup wizard of a fresh start with the defaults a test does not care about. */
export async function walkWizard(
  browser,
  { shop = 'Fix It Shop', country = 'IE', trade = /^Computer \/ Phone/, owner = 'Alex Morgan' } = {},
) {
  await findByRole(browser, 'heading', 'Welcome — let’s set up');
  await (await findByRole(browser, 'textbox', 'Shop name')).setValue(shop);
  await (await findByRole(browser, 'combobox', 'Country')).selectByAttribute('value', country);
  await (await findByRole(browser, 'button', 'Continue')).click();
  await (await findByRole(browser, 'button', trade)).click();
  await (await findByRole(browser, 'button', 'Continue')).click();
  await (await findByRole(browser, 'textbox', 'Your name')).setValue(owner);
  await (await findByRole(browser, 'button', 'Finish setup')).click();
  return layout(browser);
}

/** Signs in from the sign-in screen by the employee's row; with a password through its step. */
export async function signInAs(browser, rowName, password) {
  await findByRole(browser, 'heading', 'Who’s using Corvane?');
  await (await findByRole(browser, 'button', rowName)).click();
  if (password !== undefined) {
    await (await findByRole(browser, 'textbox', 'Password')).setValue(password);
    await (await findByRole(browser, 'button', 'Sign in')).click();
  }
  return layout(browser);
}

/** Waits for the address to match the pattern and gives the match. */
export function waitForHash(browser, pattern) {
  return waitFor(async () => pattern.exec(await browser.execute(() => window.location.hash)), {
    message: `an address like ${pattern}`,
  });
}

/** Waits for the open dialog whose text begins with its title. */
export async function dialog(browser, title) {
  return waitFor(
    async () => {
      try {
        for (const d of await browser.$$('[role="dialog"]')) if ((await innerText(browser, d)).startsWith(title)) return d;
      } catch {
        // replaced by a re-render meanwhile
      }
      return null;
    },
    { message: `the dialog “${title}”` },
  );
}
