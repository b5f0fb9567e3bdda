#pragma once

#include "qrsymbolencoder.h"

// Checks of finished symbols written straight from the standard's wording, independent of the
// encoder's own code: reading the format information back, and the mask penalty.

// The 15 format bits (masked, as stored) read from the copy beside the top-left finder, bit 14
// first; and from the copy split between the other two finders.
int format_bits_top_left(const QrSymbolEncoder &symbol);
int format_bits_split(const QrSymbolEncoder &symbol);
// The 18 version bits read from the block above the bottom-left finder and from the block left
// of the top-right finder.
int version_bits_bottom_left(const QrSymbolEncoder &symbol);
int version_bits_top_right(const QrSymbolEncoder &symbol);

struct penalty_terms {
    int runs = 0;    // N1: a run of 5 + k modules of one colour adds 3 + k
    int blocks = 0;  // N2: each 2 x 2 square of one colour adds 3
    int finder = 0;  // N3: 1:1:3:1:1 with four light modules (or the edge) on one side, 40 each
    int balance = 0; // N4: 10 per full 5 % that the light share lies away from 50 %
    int total() const { return runs + blocks + finder + balance; }
};

// The penalty of a finished symbol, as this encoder defines it: finder-like patterns are
// exactly dark, light, dark, dark, dark, light, dark (one module each) with a light module or
// the edge on both sides and three more on at least one side; the balance uses
// floor(100 * light / modules).
penalty_terms penalty_of(const QrSymbolEncoder &symbol);

// The two terms as libqrencode reads them: finder-like patterns in run lengths at any module
// scale f (f:f:3f:f:f, with a light run of at least 4f or the edge on one side), and the balance
// from round(100 * dark / modules).
int finder_penalty_any_scale(const QrSymbolEncoder &symbol);
int balance_penalty_rounded(const QrSymbolEncoder &symbol);
