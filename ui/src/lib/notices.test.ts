import { afterEach, describe, expect, it, vi } from 'vitest';
import { confirm, confirmStore } from './confirm';
import { toast, toastStore } from './toast';

describe('toast', () => {
  afterEach(() => vi.useRealTimers());

  it('keeps each error for 6000 ms from its own start, never merged', () => {
    vi.useFakeTimers();
    toast.error('first');
    vi.advanceTimersByTime(1000);
    toast.error('first');
    expect(toastStore.get().map((t) => t.msg)).toEqual(['first', 'first']);
    vi.advanceTimersByTime(5000);
    expect(toastStore.get()).toHaveLength(1);
    vi.advanceTimersByTime(1000);
    expect(toastStore.get()).toHaveLength(0);
  });

  it('keeps information and success for 3500 ms, with increasing ids', () => {
    vi.useFakeTimers();
    toast('saved');
    toast.success('done');
    const [a, b] = toastStore.get();
    expect([a.kind, b.kind]).toEqual(['info', 'success']);
    expect(b.id).toBe(a.id + 1);
    vi.advanceTimersByTime(3499);
    expect(toastStore.get()).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(toastStore.get()).toHaveLength(0);
  });
});

describe('confirm', () => {
  it('answers an open request false when a second one opens', async () => {
    const first = confirm({ title: 'Delete?' });
    const second = confirm({ title: 'Merge?' });
    await expect(first).resolves.toBe(false);
    expect(confirmStore.get()?.request.title).toBe('Merge?');
    confirmStore.get()!.answer(true);
    await expect(second).resolves.toBe(true);
    expect(confirmStore.get()).toBeNull();
  });
});
