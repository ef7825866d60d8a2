import { useApp } from '../app/provider';

// The words the page uses for what customers bring in, by the shop's trade unless the shop
// named them itself.

export interface Terms {
  item: string;
  items: string;
  Item: string;
  Items: string;
}

export const TRADE_TERMS: Record<string, { item: string; items: string }> = {
  computer: { item: 'device', items: 'devices' },
  motorcycle: { item: 'vehicle', items: 'vehicles' },
  appliance: { item: 'appliance', items: 'appliances' },
  footwear: { item: 'item', items: 'items' },
  watch: { item: 'item', items: 'items' },
  generic: { item: 'item', items: 'items' },
};

export function pluralize(noun: string): string {
  const word = noun.trim();
  if (/(s|x|z|ch|sh)$/i.test(word)) return `${word}es`;
  if (/[^aeiou]y$/i.test(word)) return `${word.slice(0, -1)}ies`;
  return `${word}s`;
}

const capitalise = (word: string): string => (word ? word[0].toUpperCase() + word.slice(1) : word);

export function termsFor(preset: string | null | undefined, overrides: { item?: string | null; items?: string | null } = {}): Terms {
  const base = (preset && Object.hasOwn(TRADE_TERMS, preset) ? TRADE_TERMS[preset] : null) ?? TRADE_TERMS.generic;
  const single = overrides.item?.trim() ?? '';
  const plural = overrides.items?.trim() ?? '';
  const item = single || base.item;
  const items = plural || (single ? pluralize(single) : base.items);
  return { item, items, Item: capitalise(item), Items: capitalise(items) };
}

export function useTerms(): Terms {
  const { settings } = useApp();
  return termsFor(settings.trade_preset, { item: settings.item_noun, items: settings.item_noun_plural });
}
