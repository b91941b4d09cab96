/** Index of the last element that matches, or -1 (the shared TypeScript lib predates findLastIndex). */
export function lastIndexWhere<T>(list: readonly T[], matches: (item: T) => boolean): number {
  for (let index = list.length - 1; index >= 0; index--) {
    if (matches(list[index]!)) return index;
  }
  return -1;
}
