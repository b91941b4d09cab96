const BUBBLES = 7;
const RAYS = 3;

/** Decorative water behind the thread: a few rising bubbles and light rays, all CSS. */
export function WaterBackground() {
  return (
    <div className="ochat-water" aria-hidden="true">
      {Array.from({ length: RAYS }, (_, index) => (
        <span key={`ray-${index}`} className={`ochat-water-ray ochat-water-ray-${index + 1}`} />
      ))}
      {Array.from({ length: BUBBLES }, (_, index) => (
        <span key={`bubble-${index}`} className={`ochat-water-bubble ochat-water-bubble-${index + 1}`} />
      ))}
    </div>
  );
}
