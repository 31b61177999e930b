// Heap allocations made by this program so far (a counting global operator new).
#pragma once

long heapAllocations();
