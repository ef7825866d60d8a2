/** The options of a select from [value, label] pairs, in order. */
export function ChoiceOptions({ choices }: { choices: ReadonlyArray<readonly [string | number, string]> }) {
  return (
    <>
      {choices.map(([value, label]) => (
        <option key={value} value={value}>
          {label}
        </option>
      ))}
    </>
  );
}
