-- Pancake flips over every permutation of 9 elements: checksum and most flips.
local n = 9
local perm, perm1, count = {}, {}, {}
local maxflips, checksum, permcount = 0, 0, 0
for i = 0, n - 1 do perm1[i] = i end
for i = 0, 9 do perm[i] = 0; count[i] = 0 end
perm1[n] = 0
local r = n
local done = false
while not done do
  while r ~= 1 do count[r - 1] = r; r = r - 1 end
  for i = 0, n - 1 do perm[i] = perm1[i] end
  local flips = 0
  local k = perm[0]
  while k ~= 0 do
    local i, j = 0, k
    while i < j do
      perm[i], perm[j] = perm[j], perm[i]; i = i + 1; j = j - 1
    end
    flips = flips + 1
    k = perm[0]
  end
  if flips > maxflips then maxflips = flips end
  if permcount % 2 == 0 then checksum = checksum + flips else checksum = checksum - flips end
  local more = true
  while more do
    if r == n then done = true; more = false
    else
      local perm0 = perm1[0]
      for i = 0, r - 1 do perm1[i] = perm1[i + 1] end
      perm1[r] = perm0
      count[r] = count[r] - 1
      if count[r] > 0 then more = false else r = r + 1 end
    end
  end
  permcount = permcount + 1
end
return checksum * 100 + maxflips
