// Controls that show one member of a form's draft and write into it as the user types. The draft therefore outlives
// the form's elements, and holds what was typed when a failure has replaced them.

import { html, nothing } from "lit-html";
import { live } from "lit-html/directives/live.js";
import { onValue } from "../core/view";

export interface ControlOptions {
  id?: string;
  className?: string;
  placeholder?: string;
  /** For screen readers, where no caption names the control. */
  label?: string;
  required?: boolean;
  disabled?: boolean;
}

export type Choice = readonly [value: string, text: string];

type KeyOf<Draft, Value> = { [Key in keyof Draft]: Draft[Key] extends Value ? Key : never }[keyof Draft];

/** `onChange` is for a view that depends on what is being typed. */
export function draftFields<Draft extends object>(draft: Draft, onChange?: () => void) {
  type TextKey = KeyOf<Draft, string>;
  const set = (key: keyof Draft, value: unknown) => {
    Object.assign(draft, { [key]: value });
    onChange?.();
  };
  const store = (key: TextKey) => onValue((value) => set(key, value));

  return {
    input: (
      key: TextKey,
      options: ControlOptions & { type?: string; min?: number; max?: number; step?: number } = {},
    ) =>
      html`<input
        type=${options.type ?? "text"}
        id=${options.id ?? nothing}
        class=${options.className ?? nothing}
        placeholder=${options.placeholder ?? nothing}
        aria-label=${options.label ?? nothing}
        min=${options.min ?? nothing}
        max=${options.max ?? nothing}
        step=${options.step ?? nothing}
        autocomplete="off"
        ?required=${options.required}
        ?disabled=${options.disabled}
        .value=${live(draft[key])}
        @input=${store(key)}
      />`,

    textArea: (key: TextKey, rows: number, options: ControlOptions = {}) =>
      html`<textarea
        rows=${rows}
        id=${options.id ?? nothing}
        class=${options.className ?? nothing}
        placeholder=${options.placeholder ?? nothing}
        aria-label=${options.label ?? nothing}
        .value=${live(draft[key])}
        @input=${store(key)}
      ></textarea>`,

    select: (key: TextKey, choices: readonly Choice[], options: ControlOptions = {}) =>
      html`<select
        id=${options.id ?? nothing}
        class=${options.className ?? nothing}
        aria-label=${options.label ?? nothing}
        @change=${store(key)}
      >
        ${choices.map(([value, text]) => html`<option value=${value} .selected=${live(value === draft[key])}>${text}</option>`)}
      </select>`,

    checkbox: (key: KeyOf<Draft, boolean>, text: string, options: ControlOptions = {}) =>
      html`<label class="checkbox ${options.className ?? ""}">
        <input
          type="checkbox"
          id=${options.id ?? nothing}
          .checked=${live(draft[key])}
          @change=${(event: Event) => set(key, (event.currentTarget as HTMLInputElement).checked)}
        />
        ${text}
      </label>`,
  };
}
