// The controls of a tool's form. They keep their own values, so that a redraw loses nothing that was typed.

import { html, nothing } from "lit-html";
import { type Field, isNumeric } from "./schema";

/** Where the run modal was opened. The menu's form is the compact one: one line for each field, nothing chosen. */
export type Variant = "menu" | "dashboard";

export function formField(field: Field, variant: Variant) {
  const inMenu = variant === "menu";
  const wrapper = inMenu ? "tw-modal-field" : "tw-field";
  const id = `${inMenu ? "tw-modal-field" : "f"}-${field.name}`;
  const mark = field.required ? html` <span class="tw-modal-req">*</span>` : nothing;
  const help = field.help ? html`<p class="tw-field-help field-hint">${field.help}</p>` : nothing;
  if (field.type !== "boolean") {
    return html`
      <div class="field ${wrapper}"><label for=${id}>${field.label}${mark}</label>${control(field, id, inMenu)}${help}</div>
    `;
  }
  return html`
    <div class="field ${wrapper} ${wrapper}-bool">
      <label class="checkbox ${inMenu ? "tw-modal-checkbox" : "tw-checkbox-row"}">
        <input
          type="checkbox"
          id=${id}
          name=${field.name}
          value="true"
          ?checked=${!inMenu && field.default === true}
          ?required=${inMenu && field.required}
        />
        <span>${field.label}${mark}</span>
      </label>
      ${inMenu ? help : nothing}
    </div>
  `;
}

function control(field: Field, id: string, inMenu: boolean) {
  if (isNumeric(field)) return numberInput(field, id, inMenu);
  if (inMenu ? field.enum : field.type === "select") return select(field, id, inMenu);
  if (inMenu) return textInput({ ...field, minLength: undefined, maxLength: undefined, placeholder: undefined }, id);
  return field.type === "textarea" ? textArea(field, id) : textInput(field, id);
}

function textInput(field: Field, id: string) {
  return html`<input
    type="text"
    id=${id}
    name=${field.name}
    value=${initialText(field)}
    minlength=${field.minLength ?? nothing}
    maxlength=${field.maxLength ?? nothing}
    placeholder=${field.placeholder ?? nothing}
    ?required=${field.required}
  />`;
}

function textArea(field: Field, id: string) {
  return html`<textarea
    rows="4"
    id=${id}
    name=${field.name}
    .defaultValue=${initialText(field)}
    minlength=${field.minLength ?? nothing}
    maxlength=${field.maxLength ?? nothing}
    placeholder=${field.placeholder ?? nothing}
    ?required=${field.required}
  ></textarea>`;
}

function numberInput(field: Field, id: string, inMenu: boolean) {
  return html`<input
    type="number"
    id=${id}
    name=${field.name}
    value=${initialText(field)}
    step=${field.type === "integer" && !inMenu ? "1" : "any"}
    min=${field.minimum ?? nothing}
    max=${field.maximum ?? nothing}
    ?required=${field.required}
  />`;
}

function select(field: Field, id: string, inMenu: boolean) {
  const option = (value: unknown) =>
    html`<option value=${String(value)} ?selected=${!inMenu && value === field.default}>${String(value)}</option>`;
  return html`
    <select id=${id} name=${field.name} ?required=${field.required}>
      ${inMenu ? html`<option value="">— select —</option>` : nothing}${field.enum?.map(option)}
    </select>
  `;
}

function initialText(field: Field): string {
  return String(field.default ?? "");
}
