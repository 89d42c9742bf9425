#ifndef RANDOM_GENERATOR_H
#define RANDOM_GENERATOR_H

// The engine's reproducible random numbers: the same seed gives the same
// sequence on every machine, which the arrow maths and course shuffles rely on.
class RandomGenerator
{
public:
	// Seed 0 takes the current time.
	explicit RandomGenerator( int iSeed = 0 );
	void Seed( int iSeed );
	// The seed as given, 0 included: for sequences that must be reproducible
	// for every seed a sum can produce.
	void SeedExact( int iSeed ) { m_iSeed = iSeed; }

	// A float in [0, 1).
	float operator()();
	// An integer in [0, n); 0 when n <= 0.
	int operator()( int n );

private:
	int m_iSeed;
};

// The program's shared generator, seeded from the clock at start-up.
extern RandomGenerator g_RandomNumberGenerator;

// Uniform in [fLow, fHigh).
float RandomFloat( float fLow, float fHigh );
// Evenly from iLow..iHigh inclusive.
int PickInt( int iLow, int iHigh );

#endif
