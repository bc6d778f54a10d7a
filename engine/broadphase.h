// A broad phase for find_collision: a uniform grid over the draw snapshot
// that names, for a process, the snapshot entries that can possibly touch
// it, so that the walk tests only those. Every candidate the plain walk of
// the snapshot could hit is among them, so the walk over them gives the
// same answers in the same order.
#pragma once

#include <stdint.h>

class CPROCESS;

enum { CANDIDATE_WORDS = 1024 / 64 };

// While set (from the start), find_collision walks only the grid's
// candidates; tests clear it to compare with the plain walk.
extern uint8_t collision_broad_phase;
// Queries the grid has answered so far (for tests).
extern unsigned long broad_phase_answers;

// Bit r of bits stands for the r-th entry of the draw snapshot.
struct CCANDIDATES {
    uint64_t bits[CANDIDATE_WORDS];
};

// The entries of the snapshot that may touch self (by its previous-frame
// box, its circle when its shape is a circle, and its previous region).
// 0 when the grid cannot answer (switched off, too few processes, self out
// of its range): the caller walks the whole snapshot.
int broad_phase_candidates(const CPROCESS* self, CCANDIDATES* out);
// The snapshot position of slot, -1 when the grid does not list it.
int broad_phase_rank(int slot);
// The slot at snapshot position rank.
int broad_phase_slot(int rank);

// The snapshot or the table's slots changed: the grid is built again at the
// next query.
void broad_phase_forget();
// p took its previous-frame copies (at its frame point): the grid keeps up.
void broad_phase_note_resume(const CPROCESS* p);
