import { html } from "lit-html";
import { button } from "../../components/controls";
import { modalHeader, openModal } from "../../components/modal";
import { plural, shownName } from "../../core/format";
import type { Scope } from "../../core/scope";
import { localStore } from "../../core/storage";
import type { Workflow } from "../../core/workflow-run";
import { goalExcerpt, type Recipe, type Recipes, recipesOf, relativeAge } from "./model";

const STORED_RECIPES = "tw.workflows.recipes.v1";

export function readRecipes(): Recipes {
  return recipesOf(localStore.readJson(STORED_RECIPES));
}

export function saveRecipe({ file, name }: Workflow, goal: string): void {
  localStore.writeJson(STORED_RECIPES, { ...readRecipes(), [file]: { name, goal, lastUsed: Date.now() } });
}

function forgetRecipe(file: string): void {
  const { [file]: _forgotten, ...others } = readRecipes();
  localStore.writeJson(STORED_RECIPES, others);
}

interface RecipeActions {
  rerun(file: string, goal: string): void;
  forget(file: string): void;
}

export function openRecipesPanel(owner: Scope, onRerun: RecipeActions["rerun"], onForgotten: () => void): void {
  const actions: RecipeActions = {
    rerun(file, goal) {
      modal.close();
      onRerun(file, goal);
    },
    forget(file) {
      forgetRecipe(file);
      modal.redraw();
      onForgotten();
    },
  };
  const modal = openModal(owner, {
    label: "Your saved recipes",
    className: "workflow-recipes",
    overlayClassName: "workflow-recipes-backdrop",
    closeOnBackdrop: true,
    content: ({ close }) => html`
      ${modalHeader("📚 Your saved recipes", close, { closeIcon: "×", closeLabel: "Close recipes panel" })}
      ${recipeList(actions)}
    `,
  });
}

function recipeList(actions: RecipeActions) {
  const recipes = Object.entries(readRecipes()).sort(([, a], [, b]) => (b.lastUsed ?? 0) - (a.lastUsed ?? 0));
  if (recipes.length === 0) {
    return html`<p>No recipes yet. Run a workflow and your goal will be saved here so you can re-run it with one click.</p>`;
  }
  return html`
    <p>You have ${plural(recipes.length, "saved recipe")}. Click any one to re-run it.</p>
    ${recipes.map(([file, recipe]) => recipeCard(file, recipe, actions))}
  `;
}

function recipeCard(file: string, { name, goal, lastUsed }: Recipe, { rerun, forget }: RecipeActions) {
  const time = new Date(lastUsed ?? 0);
  const date = time.getFullYear() > 1970 ? ` (${time.toLocaleDateString()})` : "";
  const className = "button-small";
  return html`
    <div class="card stack workflow-recipe-card" data-file=${file}>
      <h3>${shownName(name || file)}</h3>
      <p>${goalExcerpt(goal)}</p>
      <div class="row">
        <span class="muted small grow">${relativeAge(lastUsed)}${date}</span>
        ${button("Re-run", () => rerun(file, goal), { kind: "primary", className, title: "Re-run this workflow with this goal" })}
        ${button("Forget", () => forget(file), { className, title: "Forget this recipe" })}
      </div>
    </div>
  `;
}
