import { effectiveDefaultModel, type ChatModel } from "../client";

/** The selected model when it exists and is enabled, else the default. */
export function effectiveModel(models: readonly ChatModel[], selectedId: string | null): ChatModel | undefined {
  const selected = selectedId === null ? undefined : models.find((model) => model.id === selectedId);
  return selected && !selected.disabled ? selected : effectiveDefaultModel(models);
}

/**
 * The id the selection snaps back to when it names a missing or disabled model, or null when it stays.
 * Comparing with the default's id keeps a disabled default from being selected over and over.
 */
export function snapBackModelId(models: readonly ChatModel[], selectedId: string | null): string | null {
  if (selectedId === null) return null;
  const selected = models.find((model) => model.id === selectedId);
  if (selected && !selected.disabled) return null;
  const fallback = effectiveDefaultModel(models);
  return fallback && fallback.id !== selectedId ? fallback.id : null;
}

export function modelLabel(model: ChatModel | undefined): string {
  return model?.label || model?.id || "Model";
}
