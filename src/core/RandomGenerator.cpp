#include "core/global.h"
#include "core/RandomGenerator.h"
#include <cmath>
#include <ctime>

namespace
{
// Park-Miller "minimal standard", computed by Schrage's method so that the
// product never overflows 32 bits.
const int IA = 16807, IM = 2147483647, IQ = 127773, IR = 2836;
const int MASK = 123459876;
}

RandomGenerator g_RandomNumberGenerator;

RandomGenerator::RandomGenerator( int iSeed )
{
	Seed( iSeed );
}

void RandomGenerator::Seed( int iSeed )
{
	m_iSeed = iSeed != 0 ? iSeed : (int) time( nullptr );
}

float RandomGenerator::operator()()
{
	m_iSeed ^= MASK;
	// Zero is the generator's fixed point: a seed equal to the mask would
	// give 0 for ever.
	if( m_iSeed == 0 )
		m_iSeed = 1;
	const int k = m_iSeed / IQ;
	m_iSeed = IA * (m_iSeed - k * IQ) - IR * k;
	if( m_iSeed < 0 )
		m_iSeed += IM;
	// In double: a float product rounds the largest states up to 1.
	const float fRet = std::min( (float) (m_iSeed * (1.0 / IM)), 0.99999994f );
	m_iSeed ^= MASK;
	return fRet;
}

int RandomGenerator::operator()( int n )
{
	if( n <= 0 )
		return 0;
	return std::min( (int) ((*this)() * n), n - 1 );
}

float RandomFloat( float fLow, float fHigh )
{
	const float f = fLow + g_RandomNumberGenerator() * (fHigh - fLow);
	// Rounding can land on the open end of a wide range.
	return f < fHigh || fHigh <= fLow ? f : std::nextafter( fHigh, fLow );
}

int PickInt( int iLow, int iHigh )
{
	return iLow + g_RandomNumberGenerator( iHigh - iLow + 1 );
}
