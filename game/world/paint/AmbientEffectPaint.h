#pragma once
// The painter of play mode 1's ambient effects (kelvra_qvga): every effect-pool record of kind 11, as its
// animation player at its place on the view of map layer 3. The pool's own painter skips that kind. Game
// thread only; nothing is allocated.
namespace kelvra {

void PoolKind11RecordsDrawQvga();

} // namespace kelvra
